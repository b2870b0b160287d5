// Windows console key records to the console's keys, as a table: the records are what a US
// keyboard layout delivers for each key.
#include <gtest/gtest.h>

#include "KeyRecord.h"

namespace zorkat::windows {
namespace {

using Outcome = RecordKey::Outcome;
namespace vk = virtualKey;

// One keyboard record and what keyOfRecord should make of it. key is compared only when outcome is
// key, so the other cases leave it empty.
struct RecordCase {
    const char* name;
    KeyRecord record;
    Outcome outcome;
    Key key{};
};

// down and up differ only in the key-down flag. The other fields are the virtual-key code, scan
// code, UTF-16 character and control-key state, in that order.
KeyRecord down(std::uint16_t virtualKeyCode, std::uint16_t scanCode, char16_t character, std::uint32_t controls = 0) {
    return {true, virtualKeyCode, scanCode, character, controls};
}
KeyRecord up(std::uint16_t virtualKeyCode, std::uint16_t scanCode, char16_t character, std::uint32_t controls = 0) {
    return {false, virtualKeyCode, scanCode, character, controls};
}

// Keys of the grey block carry the enhanced flag in their control state.
constexpr std::uint32_t grey = control::enhanced;
constexpr std::uint32_t numLock = 0x0020;  // NUMLOCK_ON: set or not, it changes nothing by itself

const RecordCase cases[] = {
    // Characters keep the PC scan code of their key.
    {"letter", down('A', 0x1E, u'a'), Outcome::key, {'a', 0x1E}},
    {"shifted letter", down('A', 0x1E, u'A', control::shift), Outcome::key, {'A', 0x1E}},
    {"digit", down('1', 0x02, u'1'), Outcome::key, {'1', 0x02}},
    {"Enter", down(0x0D, 0x1C, u'\r'), Outcome::key, {13, 0x1C}},
    {"Ctrl-Enter", down(0x0D, 0x1C, u'\n', control::leftCtrl), Outcome::key, {10, 0x1C}},
    {"Esc", down(0x1B, 0x01, u'\x1b'), Outcome::key, {27, 0x01}},
    {"Backspace", down(0x08, 0x0E, u'\b'), Outcome::key, {8, 0x0E}},
    {"Ctrl-Backspace types Backspace", down(0x08, 0x0E, u'\x7f', control::leftCtrl), Outcome::key, {8, 0x0E}},
    {"Tab", down(0x09, 0x0F, u'\t'), Outcome::key, {9, 0x0F}},
    {"Ctrl-C is an ordinary key", down('C', 0x2E, u'\x03', control::leftCtrl), Outcome::key, {3, 0x2E}},
    {"Ctrl-Z", down('Z', 0x2C, u'\x1a', control::rightCtrl), Outcome::key, {26, 0x2C}},
    {"keypad digit with Num Lock", down(0x61, 0x4F, u'1', numLock), Outcome::key, {'1', 0x4F}},
    // Characters outside ASCII through code page 437.
    {"e acute", down(0xDE, 0x28, u'\u00e9'), Outcome::key, {0x82, 0x28}},
    {"pound sign", down('3', 0x04, u'\u00a3', control::shift), Outcome::key, {0x9C, 0x04}},
    {"AltGr character", down('Q', 0x10, u'@', control::rightAlt | control::leftCtrl), Outcome::key, {'@', 0x10}},
    {"l with stroke folds to l",
     down('L', 0x26, u'\u0142', control::rightAlt | control::leftCtrl),
     Outcome::key,
     {'l', 0x26}},
    {"z with dot folds to z", down(0xDC, 0x2B, u'\u017c'), Outcome::key, {'z', 0x2B}},
    {"right single quotation mark folds to an apostrophe", down(0xDE, 0x28, u'\u2019'), Outcome::key, {'\'', 0x28}},
    {"euro sign: not in code page 437", down('E', 0x12, u'\u20ac', control::rightAlt | control::leftCtrl),
     Outcome::none},
    {"half of a surrogate pair", down(0, 0, u'\xd83d'), Outcome::none},
    // Keys without a character: the PC's extended scan codes, whatever the modifiers.
    {"grey Up", down(vk::up, 0x48, 0, grey), Outcome::key, {0, scan::up}},
    {"keypad Up without Num Lock", down(vk::up, 0x48, 0), Outcome::key, {0, scan::up}},
    {"Down", down(vk::down, 0x50, 0, grey), Outcome::key, {0, scan::down}},
    {"Left", down(vk::left, 0x4B, 0, grey), Outcome::key, {0, scan::left}},
    {"Right with Shift", down(vk::right, 0x4D, 0, grey | control::shift), Outcome::key, {0, scan::right}},
    {"Home", down(vk::home, 0x47, 0, grey), Outcome::key, {0, scan::home}},
    {"End", down(vk::end, 0x4F, 0, grey), Outcome::key, {0, scan::end}},
    {"Page Up", down(vk::pageUp, 0x49, 0, grey), Outcome::key, {0, scan::pageUp}},
    {"Page Down", down(vk::pageDown, 0x51, 0, grey), Outcome::key, {0, scan::pageDown}},
    {"Insert", down(vk::insert, 0x52, 0, grey), Outcome::key, {0, scan::insert}},
    {"Delete", down(vk::del, 0x53, 0, grey), Outcome::key, {0, scan::del}},
    {"F1", down(vk::f1, 0x3B, 0), Outcome::key, {0, scan::f1}},
    {"F10", down(vk::f1 + 9, 0x44, 0), Outcome::key, {0, scan::f10}},
    {"F11", down(vk::f1 + 10, 0x57, 0), Outcome::key, {0, scan::f11}},
    {"F12 with Ctrl", down(vk::f12, 0x58, 0, control::leftCtrl), Outcome::key, {0, scan::f12}},
    {"Alt-F1", down(vk::f1, 0x3B, 0, control::leftAlt), Outcome::key, {0, scan::f1}},
    {"grey Home with Alt", down(vk::home, 0x47, 0, grey | control::leftAlt), Outcome::key, {0, scan::home}},
    // Ctrl-Break.
    {"Ctrl-Break", down(vk::cancel, 0x46, 0, control::leftCtrl | grey), Outcome::breakKey},
    // Ctrl-\, a terminal's quit key, as the US layout gives it (and wine's console, from the byte 0x1C).
    {"Ctrl-backslash", down(0xDC, 0x2B, u'\x1c', control::leftCtrl), Outcome::breakKey},
    {"Ctrl-backslash with the right Ctrl", down(0xDC, 0x2B, u'\x1c', control::rightCtrl), Outcome::breakKey},
    {"release of Ctrl-backslash", up(0xDC, 0x2B, u'\x1c', control::leftCtrl), Outcome::none},
    // Nothing for the console.
    {"release of a letter", up('A', 0x1E, u'a'), Outcome::none},
    {"Shift alone", down(0x10, 0x2A, 0, control::shift), Outcome::none},
    {"Ctrl alone", down(0x11, 0x1D, 0, control::leftCtrl), Outcome::none},
    {"Caps Lock", down(0x14, 0x3A, 0), Outcome::none},
    {"Alt with a letter", down('X', 0x2D, u'x', control::leftAlt), Outcome::none},
    {"F13: no PC key", down(vk::f12 + 1, 0x64, 0), Outcome::none},
    // Alt with keypad digits composes a code: the digits type nothing, the release of Alt brings it.
    {"keypad 1 under Alt, Num Lock off", down(vk::end, 0x4F, 0, control::leftAlt), Outcome::none},
    {"keypad 7 under Alt, Num Lock off", down(vk::home, 0x47, 0, control::leftAlt), Outcome::none},
    {"keypad 1 under Alt, Num Lock on", down(0x61, 0x4F, 0, control::leftAlt | numLock), Outcome::none},
    {"Alt released with Alt-176", up(vk::alt, 0x38, u'\u2591'), Outcome::key, {176, 0}},
    {"Alt released with Alt-219", up(vk::alt, 0x38, u'\u2588'), Outcome::key, {219, 0}},
    {"Alt released after nothing", up(vk::alt, 0x38, 0), Outcome::none},
};

// In the Alt-keypad rows, the digits themselves yield none. The release of Alt yields the composed
// character's byte with scan 0, or none when the release carries no character.
TEST(KeyRecord, EachRecordMeansItsKey) {
    for (const RecordCase& c : cases) {
        const RecordKey got = keyOfRecord(c.record);
        EXPECT_EQ(got.outcome, c.outcome) << c.name;
        if (c.outcome == Outcome::key) {
            // int{} prints the character and scan as numbers, and the failure names the case by
            // its name field.
            EXPECT_EQ(got.key, c.key) << c.name << ": got (" << int{got.key.character} << ", " << int{got.key.scan}
                                      << ")";
        }
    }
}

}  // namespace
}  // namespace zorkat::windows
