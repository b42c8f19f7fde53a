/*
 * Implements an editable text field over UTF-8. The caret and the anchor are byte offsets, and the
 * selection is whatever lies between them. While the field has focus, update reads keys and typed
 * characters; their edits go through replaceSelection into changed, which stores the text,
 * collapses the selection, refreshes the display and then tells listeners. show hands the state to
 * a Text component and switches the placeholder. The EventSystem owns the focus, and the field
 * follows it through onFocus and onBlur.
 */
#include "engine/ui/input_field.hpp"

#include "engine/input.hpp"
#include "engine/platform.hpp"
#include "engine/scene_object.hpp"
#include "engine/time.hpp"
#include "engine/ui/text.hpp"

#include <SDL_keycode.h>
#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr double kBlinkHalfPeriod = 0.53;
constexpr double kRepeatDelay = 0.45;
constexpr double kRepeatEvery = 0.05;

bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool held(std::int32_t left, std::int32_t right) {
    return Input::getKey(left) || Input::getKey(right);
}

bool isSpace(char c) {
    return c == ' ';
}
} // namespace

// Counts the bytes that start a character, so an accent stored as its own code point counts
// separately.
std::size_t utf8Length(const std::string& s) {
    std::size_t n = 0;
    for (char c : s) {
        n += !isContinuation(c);
    }
    return n;
}

// Surrogates and values outside Unicode add nothing. 0x20AC takes the three byte branch and
// appends E2 82 AC.
void appendUtf8(std::string& s, std::int32_t cp) {
    if (cp < 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return;
    }
    const auto u = static_cast<std::uint32_t>(cp);
    if (u < 0x80) {
        s += static_cast<char>(u);
    } else if (u < 0x800) {
        s += static_cast<char>(0xC0 | (u >> 6));
        s += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        s += static_cast<char>(0xE0 | (u >> 12));
        s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (u >> 18));
        s += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// Backs over continuation bytes to the start of the character before at. In a one byte character
// followed by a two byte one, 3 leads to 1 and 1 leads to 0.
std::size_t utf8Previous(const std::string& s, std::size_t at) {
    at = std::min(at, s.size());
    if (at == 0) {
        return 0;
    }
    do {
        --at;
    } while (at > 0 && isContinuation(s[at]));
    return at;
}

std::size_t utf8Next(const std::string& s, std::size_t at) {
    if (at >= s.size()) {
        return s.size();
    }
    do {
        ++at;
    } while (at < s.size() && isContinuation(s[at]));
    return at;
}

namespace {
// The first characters of text, at most count of them.
std::string firstCharacters(const std::string& text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t i = 0; i < count && end < text.size(); ++i) {
        end = utf8Next(text, end);
    }
    return text.substr(0, end);
}

// Pasted text on one line: line breaks and tabs become spaces, other control characters go.
std::string oneLine(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n' || c == '\r' || c == '\t') {
            // A carriage return with a line feed gives one space, since the second finds a space
            // already there. Typed spaces are copied as they are, even several in a row.
            if (out.empty() || out.back() != ' ') {
                out += ' ';
            }
        } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
            out += c;
        }
    }
    return out;
}
} // namespace

// A characterLimit of zero or less means no limit. Text that equals the current one after cutting
// leaves the caret alone and fires no event.
void InputField::setText(const std::string& text) {
    const std::string limited =
        characterLimit > 0 ? firstCharacters(text, static_cast<std::size_t>(characterLimit)) : text;
    if (limited == text_) {
        return;
    }
    changed(limited, limited.size());
}

// The event comes last, when text, caret and display agree, so a listener may call setText from
// inside it. Pasting the same text over a selection moves the caret but fires nothing.
void InputField::changed(std::string text, std::size_t caret) {
    const bool differs = text != text_;
    text_ = std::move(text);
    caret_ = anchor_ = std::min(caret, text_.size());
    focusedAt_ = Time::realtimeSinceStartup(); // the caret shows at once after a change
    show();
    if (differs) {
        onValueChanged.invoke(Value{text_});
    }
}

std::string InputField::selectedText() const {
    const std::size_t a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
    return text_.substr(a, b - a);
}

// Callers pass byte offsets that start a character; here they are only kept within the text.
void InputField::select(std::size_t anchor, std::size_t caret) {
    anchor_ = std::min(anchor, text_.size());
    caret_ = std::min(caret, text_.size());
    show();
}

void InputField::Focus() {
    EventSystem::current().setFocus(this);
}

void InputField::Blur() {
    // Gives up the focus only if this field has it, so disabling one field does not take the focus
    // from another.
    if (EventSystem::current().focused() == this) {
        EventSystem::current().setFocus(nullptr);
    }
}

Color InputField::backgroundColor() const {
    const Graphic* g = targetGraphic.get();
    return g ? g->color() : Color{};
}

void InputField::setBackgroundColor(Color c) {
    if (Graphic* g = targetGraphic.get()) {
        g->setColor(c);
    }
}

void InputField::start() {
    caret_ = anchor_ = text_.size();
    show();
}

void InputField::onDisable() {
    Blur();
}

void InputField::onFocus() {
    focused_ = true;
    focusedAt_ = Time::realtimeSinceStartup();
    caret_ = anchor_ = text_.size(); // a press then puts it where it landed
}

// The held keys are forgotten so that one still down does not go on repeating when the field is
// focused again.
void InputField::onBlur() {
    focused_ = false;
    anchor_ = caret_;
    heldSince_.clear();
    show();
    onEndEdit.invoke(Value{text_});
}

// Without a text component the caret stays where it is.
std::size_t InputField::byteUnder(const PointerEvent& e) {
    Text* t = textComponent.get();
    return t ? t->byteAt(e.localPosition(t->object())) : caret_;
}

void InputField::onPointerDown(const PointerEvent& e) {
    // A press counts only once onFocus has run; it then replaces the caret position set there.
    if (focused_) {
        moveCaret(byteUnder(e), held(SDLK_LSHIFT, SDLK_RSHIFT));
    }
}

void InputField::onDrag(const PointerEvent& e) {
    if (focused_) {
        moveCaret(byteUnder(e), true);
    }
}

// When extending, the anchor stays behind and the selection grows from it. Restarting the blink
// clock keeps the caret visible while it moves.
void InputField::moveCaret(std::size_t to, bool extend) {
    caret_ = std::min(to, text_.size());
    if (!extend) {
        anchor_ = caret_;
    }
    focusedAt_ = Time::realtimeSinceStartup();
    show();
}

void InputField::replaceSelection(const std::string& with) {
    const std::size_t a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
    std::string inserted = with;
    if (characterLimit > 0) {
        // The limit counts characters, not bytes, and the selected ones are about to go. With a
        // limit of 10, 8 characters and 3 of them selected, 5 are kept and at most 5 new ones fit.
        const std::size_t kept = utf8Length(text_) - utf8Length(text_.substr(a, b - a));
        const auto limit = static_cast<std::size_t>(characterLimit);
        inserted = firstCharacters(inserted, kept >= limit ? 0 : limit - kept);
    }
    // Nothing to remove and nothing to add. An empty insertion over a selection goes on, which is
    // how the delete keys and cutting work.
    if (a == b && inserted.empty()) {
        return;
    }
    changed(text_.substr(0, a) + inserted + text_.substr(b), a + inserted.size());
}

// True on the press, then again from 0.45 s on, at most every 0.05 s while the key stays down.
// Only a press seen here starts the clock, and a slow frame gives one repeat, not several.
bool InputField::fires(std::int32_t key) {
    const double now = Time::realtimeSinceStartup();
    if (Input::getKeyDown(key)) {
        heldSince_[key] = lastRepeat_[key] = now;
        return true;
    }
    auto since = heldSince_.find(key);
    if (since == heldSince_.end()) {
        return false;
    }
    if (!Input::getKey(key)) {
        heldSince_.erase(since);
        return false;
    }
    if (now - since->second >= kRepeatDelay && now - lastRepeat_[key] >= kRepeatEvery) {
        lastRepeat_[key] = now;
        return true;
    }
    return false;
}

// Joins the characters into one edit, so listeners hear of one change. Control characters are
// dropped; applyKeys handles the editing keys by their key codes.
void InputField::applyTyping() {
    std::string typed;
    for (std::int32_t cp : Input::textTyped()) {
        if (cp >= 0x20 && cp != 0x7F) {
            appendUtf8(typed, cp);
        }
    }
    if (!typed.empty()) {
        replaceSelection(typed);
    }
}

void InputField::applyKeys() {
    const bool shift = held(SDLK_LSHIFT, SDLK_RSHIFT);
    // The GUI key counts as ctrl, which covers Command on a Mac.
    const bool ctrl = held(SDLK_LCTRL, SDLK_RCTRL) || held(SDLK_LGUI, SDLK_RGUI);
    const bool selection = anchor_ != caret_;
    if (ctrl && Input::getKeyDown(SDLK_a)) {
        select(0, text_.size());
    } else if (ctrl && (Input::getKeyDown(SDLK_c) || Input::getKeyDown(SDLK_x)) && selection) {
        // Copying comes before the cut, which empties the selection.
        Platform::setClipboardText(selectedText());
        if (Input::getKeyDown(SDLK_x)) {
            replaceSelection("");
        }
    } else if (ctrl && Input::getKeyDown(SDLK_v)) {
        replaceSelection(oneLine(Platform::clipboardText()));
    }
    // Keeps the letter of a shortcut from being typed into the text as well.
    if (!ctrl) {
        applyTyping();
    }
    if (fires(SDLK_BACKSPACE)) {
        // Without a selection, the anchor is stretched over the character before the caret and
        // then removed like a selection. At the start of the text it stays at 0 and nothing
        // happens.
        if (anchor_ == caret_) {
            anchor_ = utf8Previous(text_, caret_);
        }
        replaceSelection("");
    }
    if (fires(SDLK_DELETE)) {
        if (anchor_ == caret_) {
            anchor_ = utf8Next(text_, caret_);
        }
        replaceSelection("");
    }
    // Skips spaces, then the word before them: in "one two " it goes from 8 to 7 and on to 4. A
    // space is a single byte, so a plain step is enough there.
    auto wordBefore = [&](std::size_t at) {
        while (at > 0 && isSpace(text_[at - 1])) {
            --at;
        }
        while (at > 0 && !isSpace(text_[at - 1])) {
            at = utf8Previous(text_, at);
        }
        return at;
    };
    // Skips the rest of the word and then the spaces, so it lands on the start of the next word:
    // in "one two" from 0 to 3, then 4.
    auto wordAfter = [&](std::size_t at) {
        while (at < text_.size() && !isSpace(text_[at])) {
            at = utf8Next(text_, at);
        }
        while (at < text_.size() && isSpace(text_[at])) {
            ++at;
        }
        return at;
    };
    if (fires(SDLK_LEFT)) {
        // Without shift or ctrl, the arrow drops a selection and goes to its left edge rather than
        // one character on from the caret.
        const std::size_t edge = std::min(anchor_, caret_);
        moveCaret(ctrl                            ? wordBefore(caret_)
                  : (!shift && anchor_ != caret_) ? edge
                                                  : utf8Previous(text_, caret_),
                  shift);
    }
    if (fires(SDLK_RIGHT)) {
        const std::size_t edge = std::max(anchor_, caret_);
        moveCaret(ctrl                            ? wordAfter(caret_)
                  : (!shift && anchor_ != caret_) ? edge
                                                  : utf8Next(text_, caret_),
                  shift);
    }
    if (Input::getKeyDown(SDLK_HOME) || Input::getKeyDown(SDLK_UP)) {
        moveCaret(0, shift);
    }
    if (Input::getKeyDown(SDLK_END) || Input::getKeyDown(SDLK_DOWN)) {
        moveCaret(text_.size(), shift);
    }
    // Escape ends editing just as Enter does: the text stays as typed.
    if (Input::getKeyDown(SDLK_RETURN) || Input::getKeyDown(SDLK_KP_ENTER) ||
        Input::getKeyDown(SDLK_ESCAPE)) {
        Blur();
    }
}

void InputField::show() {
    if (Text* t = textComponent.get()) {
        // update calls this each frame, so the text is passed on only when it differs.
        if (t->text() != text_) {
            t->setText(text_);
        }
        Text::EditView view;
        view.active = true;
        // The caret shows for the first 0.53 s of every 1.06 s. At 1.2 s after focusedAt_ the
        // remainder is 0.14, so it is on; setting focusedAt_ to now shows it at once.
        view.caretOn = focused_ && std::fmod(Time::realtimeSinceStartup() - focusedAt_,
                                             2 * kBlinkHalfPeriod) < kBlinkHalfPeriod;
        view.caret = focused_ ? caret_ : 0; // resting, the field shows its beginning
        view.selectionFrom = focused_ ? anchor_ : 0;
        view.selectionTo = focused_ ? caret_ : 0;
        view.caretColor = caretColor;
        view.selectionColor = selectionColor;
        t->setEditView(view);
    }
    if (Graphic* p = placeholder.get()) {
        p->setEnabled(text_.empty());
    }
}

void InputField::update() {
    // Two cases end editing here. If the field may no longer be used but still holds the focus,
    // Blur releases it. If the focus has gone elsewhere while focused_ is still set, onBlur closes
    // this side only and leaves the new focus alone.
    if (focused_ && (!interactable || EventSystem::current().focused() != this)) {
        if (EventSystem::current().focused() == this) {
            Blur();
        } else {
            onBlur();
        }
    }
    if (focused_) {
        applyKeys();
    }
    show();
}

} // namespace engine
