#include "engine/ui/input_field.hpp"

#include "engine/input.hpp"
#include "engine/time.hpp"
#include "engine/ui/text.hpp"

#include <SDL_keycode.h>
#include <cmath>

namespace engine {

namespace {
constexpr double kBlinkHalfPeriod = 0.53;
constexpr double kRepeatDelay = 0.45;
constexpr double kRepeatEvery = 0.05;
} // namespace

std::size_t utf8Length(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) {
        n += (c & 0xC0) != 0x80;
    }
    return n;
}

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

void InputField::setText(const std::string& text) {
    std::string limited = text;
    if (characterLimit > 0 && utf8Length(limited) > static_cast<std::size_t>(characterLimit)) {
        while (utf8Length(limited) > static_cast<std::size_t>(characterLimit)) {
            std::size_t end = limited.size();
            do {
                --end;
            } while (end > 0 && (static_cast<unsigned char>(limited[end]) & 0xC0) == 0x80);
            limited.resize(end);
        }
    }
    if (limited == text_) {
        return;
    }
    text_ = std::move(limited);
    show();
    onValueChanged.invoke(Value{text_});
}

void InputField::Focus() {
    EventSystem::current().setFocus(this);
}

void InputField::Blur() {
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
    if (Text* t = textComponent.get()) {
        t->setKeepEndVisible(true);
    }
    show();
}

void InputField::onDisable() {
    Blur();
}

void InputField::onFocus() {
    focused_ = true;
    focusedAt_ = Time::realtimeSinceStartup();
}

void InputField::onBlur() {
    focused_ = false;
    backspaceSince_ = -1;
    show();
    onEndEdit.invoke(Value{text_});
}

bool InputField::removeLast() {
    if (text_.empty()) {
        return false;
    }
    std::string shorter = text_;
    std::size_t end = shorter.size();
    do {
        --end;
    } while (end > 0 && (static_cast<unsigned char>(shorter[end]) & 0xC0) == 0x80);
    shorter.resize(end);
    setText(shorter);
    return true;
}

void InputField::applyTyping() {
    std::string typed;
    for (std::int32_t cp : Input::textTyped()) {
        if (cp >= 0x20 && cp != 0x7F) {
            appendUtf8(typed, cp);
        }
    }
    if (!typed.empty()) {
        setText(text_ + typed);
    }
    const double now = Time::realtimeSinceStartup();
    if (Input::getKeyDown(SDLK_BACKSPACE)) {
        removeLast();
        backspaceSince_ = lastRepeat_ = now;
    } else if (Input::getKey(SDLK_BACKSPACE) && backspaceSince_ >= 0) {
        if (now - backspaceSince_ >= kRepeatDelay && now - lastRepeat_ >= kRepeatEvery) {
            removeLast();
            lastRepeat_ = now;
        }
    } else {
        backspaceSince_ = -1;
    }
    if (Input::getKeyDown(SDLK_RETURN) || Input::getKeyDown(SDLK_KP_ENTER) ||
        Input::getKeyDown(SDLK_ESCAPE)) {
        Blur();
    }
}

void InputField::show() {
    if (Text* t = textComponent.get()) {
        if (t->text() != text_) {
            t->setText(text_);
        }
        const bool caretOn = focused_ && std::fmod(Time::realtimeSinceStartup() - focusedAt_,
                                                   2 * kBlinkHalfPeriod) < kBlinkHalfPeriod;
        t->setCaret(caretOn, caretColor);
    }
    if (Graphic* p = placeholder.get()) {
        p->setEnabled(text_.empty());
    }
}

void InputField::update() {
    if (focused_ && (!interactable || EventSystem::current().focused() != this)) {
        if (EventSystem::current().focused() == this) {
            Blur();
        } else {
            onBlur();
        }
    }
    if (focused_) {
        applyTyping();
    }
    show();
}

} // namespace engine
