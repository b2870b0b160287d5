// A curses program as commonly written (keypad on, so arrow keys arrive as keys) that ends on
// Esc; it shows how long curses takes to decide that an Esc byte is the Esc key.
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include <clocale>

int main() {
    std::setlocale(LC_ALL, "");
    initscr();
    cbreak();
    noecho();
    keypad(stdscr, TRUE);
    mvaddstr(0, 0, "Esc ends");
    refresh();
    for (;;) {
        const int key = getch();
        if (key == 27 || key == ERR) break;
    }
    endwin();
    return 0;
}
