#include "SessionScripts.h"

#include <stdexcept>

#include "BenchSupport.h"
#include "Console.h"
#include "ProgramFlow.h"
#include "ScratchDirectory.h"

namespace zorkat::bench {

KeyScript& KeyScript::type(std::string_view text) {
    for (char c : text) {
        keys_.push_back(Key{static_cast<std::uint8_t>(c), 0});
        bytes_ += c;
    }
    return *this;
}

KeyScript& KeyScript::down() {
    keys_.push_back(Key{0, scan::down});
    bytes_ += "\x1b[B";
    return *this;
}

KeyScript& KeyScript::up() {
    keys_.push_back(Key{0, scan::up});
    bytes_ += "\x1b[A";
    return *this;
}

KeyScript& KeyScript::escape() {
    keys_.push_back(Key{27, 1});
    bytes_ += "\x1b";
    return *this;
}

KeyScript wireSession() {
    KeyScript s;
    s.type("x");                       // the title prompt
    s.down().down().up().up();         // a look around the menu
    s.type(" ");                       // tag Ansi (row 14); the highlight goes to 15
    s.down().down().down().type(" ");  // tag Cour (row 18); the highlight goes to 19
    s.up().up();                       // rest on an untagged row
    s.type("\r");
    for (const char* answer : {"Zed", "ZD", "Jo Smith", "555-0100", "Anytown, ST", "Yes", "The Dark Node", "555-0199",
                               "2", "1.2 GB", "None", "3", "Blue Moon", ""}) {
        s.line(answer);
    }
    for (const char* note : {"Hello there.", "I draw ANSi and some ASCii.", "", "", "", ""}) s.line(note);
    s.type("N").line("3").line("Jo Q. Smith");  // one correction
    s.type("N").line("15");                     // the notes again
    for (const char* note : {"Hello again.", "ANSi mostly.", "Greets to all.", "", "", ""}) s.line(note);
    s.type("Y");
    for (int question = 1; question <= 15; ++question) s.line("courier answer " + std::to_string(question));
    for (const char* note : {"Fast uploads.", "", "", "", ""}) s.line(note);
    s.type("Y");
    s.escape();
    return s;
}

KeyScript pasteSession() {
    KeyScript s;
    s.type("x");
    for (int kind = 0; kind < 6; ++kind) s.type(" ");  // tags all six; the highlight wraps to row 14
    s.down().type("\r");
    const char* kinds[] = {"ansi", "vga", "rip", "musik", "cour", "dist"};
    for (const char* kind : kinds) {
        for (int slot = 1; slot <= 20; ++slot) {
            s.line(std::string(kind) + " answer number " + std::to_string(slot) + " typed in one go");
        }
        s.type("N").line("2").line(std::string(kind) + " corrected second answer");
        s.type("Y");
    }
    s.escape();
    return s;
}

RecordedRun recordRun(const KeyScript& script) {
    testing::ScratchDirectory scratch("bench-record");
    testing::ScriptedKeys keys;
    for (const Key key : script.keys()) keys.press(key.character, key.scan);
    testing::RecordingDisplay recorder;
    recorder.keepHistory = true;
    {
        testing::CurrentDirectory here(scratch.path);
        Console console(keys, recorder, 0x07);  // what the program opens with on a terminal
        runApplication(console);
        console.present();  // the final frame, as the program sends it before it ends
    }
    if (keys.remaining() != 0) throw std::runtime_error("the session ended before its script did");
    return RecordedRun{std::move(recorder.history), recorder.bells, filesIn(scratch.path.string())};
}

}  // namespace zorkat::bench
