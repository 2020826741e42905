// SPDX-License-Identifier: MIT
#include "shell/common/dialog_logic.h"

#include <algorithm>

#include "shell/common/texts.h"

namespace velno::dialog {
namespace {

using texts::Id;

// Every dialog text comes from the catalogue in its Shift_JIS form, which is why the mnemonic code
// below steps over lead bytes.
std::string text(Id id, Language language) { return texts::sjis(id, language); }

// The lead-byte ranges of Shift_JIS; the byte after one belongs to the same character and must
// never be read as '&' or as a letter on its own.
bool isLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// ASCII letters only; any other byte, including half of a double-byte character, is left as it is.
char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The intro and the course dialog, in dialog units. English keeps the
// original's geometry but for the radio buttons, whose texts run longer: each
// takes the dialog's width.
Template makeIntro(Language lang) {
    // The order of the controls matters: DialogState's first tab stop is control 0, so the dialog
    // opens with the focus on Agree, and Tab then goes on to Refuse and the story box. Closing the
    // dialog counts as Refuse.
    return Template{
        text(Id::IntroCaption, lang),
        271,
        149,
        {
            {ControlKind::DefaultButton, CMD_OK, text(Id::Agree, lang), 156, 128, 50, 14, true},
            {ControlKind::Button, CMD_CANCEL, text(Id::Refuse, lang), 214, 128, 50, 14, true},
            {ControlKind::Label, 0, text(Id::ReadFirst, lang), 7, 7, 72, 8, false},
            {ControlKind::Story, ID_STORY, "", 7, 24, 257, 90, true},
            {ControlKind::EtchedLine, 0, "", 7, 121, 257, 1, false},
            {ControlKind::Label, 0, text(Id::MakerNotice, lang), 7, 126, 141, 16, false},
        },
        CMD_CANCEL,
    };
}

// The four radio buttons sit next to each other at indices 3 to 6, and DialogState treats such a
// run as one group and one tab stop, so they must stay adjacent. The tab order is OK, Cancel, then
// the group.
Template makeCourse(Language lang) {
    const bool en = lang == Language::English;
    return Template{
        text(Id::CourseCaption, lang),
        271,
        115,
        {
            {ControlKind::DefaultButton, CMD_OK, text(Id::Ok, lang), 158, 94, 50, 14, true},
            {ControlKind::Button, CMD_CANCEL, text(Id::Cancel, lang), 214, 94, 50, 14, true},
            {ControlKind::Label, 0, text(Id::Choose, lang), 7, 7, 72, 8, false},
            {ControlKind::Radio, ID_RADIO_DIALUP, text(Id::RadioDialup, lang), 7, 30,
             en ? 257 : 160, 10, false},
            {ControlKind::Radio, ID_RADIO_ISDN, text(Id::RadioIsdn, lang), 7, 45, en ? 257 : 141, 10,
             false},
            {ControlKind::Radio, ID_RADIO_ADSL, text(Id::RadioAdsl, lang), 7, 60, en ? 257 : 141, 10,
             false},
            {ControlKind::Radio, ID_RADIO_HIKARI, text(Id::RadioHikari, lang), 7, 75,
             en ? 257 : 167, 10, false},
        },
        CMD_CANCEL,
    };
}

}  // namespace

// Function-local statics live until the program ends, so DialogState and DialogFlow may keep the
// returned reference or a pointer to it.
const Template& introTemplate(Language lang) {
    // Each is made when first asked for (English once the catalogue is set).
    if (lang == Language::English) {
        static const Template english = makeIntro(Language::English);
        return english;
    }
    static const Template japanese = makeIntro(Language::Japanese);
    return japanese;
}

const Template& courseTemplate(Language lang) {
    // Each is made when first asked for (English once the catalogue is set).
    if (lang == Language::English) {
        static const Template english = makeCourse(Language::English);
        return english;
    }
    static const Template japanese = makeCourse(Language::Japanese);
    return japanese;
}

// The English text is kept in a static string so the returned pointer stays valid; the Japanese
// one points straight into the catalogue entry.
const char* storyText(Language lang) {
    if (lang == Language::English) {
        static const std::string english = text(Id::Story, Language::English);
        return english.c_str();
    }
    return texts::entry(Id::Story).sjis;
}

Template messageBoxTemplate(const std::string& message, const std::string& caption, Buttons buttons,
                            Language lang) {
    // Width, height and positions stay zero here.
    Template tmpl{caption, 0, 0, {}, 0};
    // Geometry is filled in by the drawing layer from the measured text.
    tmpl.controls.push_back({ControlKind::Label, 0, message, 0, 0, 0, 0, false});
    if (buttons == Buttons::YesNo) {
        tmpl.controls.push_back(
            {ControlKind::DefaultButton, CMD_YES, text(Id::Yes, lang), 0, 0, 0, 0, true});
        tmpl.controls.push_back({ControlKind::Button, CMD_NO, text(Id::No, lang), 0, 0, 0, 0, true});
        // A cancel command of 0 makes close() return nothing, so Escape does not answer a Yes/No
        // question; the user must pick one.
        tmpl.cancelCommand = 0;
    } else {
        tmpl.controls.push_back(
            {ControlKind::DefaultButton, CMD_OK, text(Id::Ok, lang), 0, 0, 0, 0, true});
        // In an OK box, Escape and closing give CMD_OK, the same as the button.
        tmpl.cancelCommand = CMD_OK;
    }
    return tmpl;
}

// ---- DialogState ---------------------------------------------------------

DialogState::DialogState(const Template& tmpl)
    : tmpl_(&tmpl), checked_(tmpl.controls.size(), false) {
    // When the focus is on no tab stop, a forward tab takes the first one in the list.
    tab(false);  // the first tab stop takes the focus
}

bool DialogState::isButton(int index) const {
    // Range-checked so that callers may pass -1 or an index past the end, as the group walks in
    // checkRadio and tab do.
    if (index < 0 || index >= static_cast<int>(tmpl_->controls.size())) return false;
    ControlKind kind = tmpl_->controls[static_cast<std::size_t>(index)].kind;
    return kind == ControlKind::DefaultButton || kind == ControlKind::Button;
}

bool DialogState::isRadio(int index) const {
    return index >= 0 && index < static_cast<int>(tmpl_->controls.size()) &&
           tmpl_->controls[static_cast<std::size_t>(index)].kind == ControlKind::Radio;
}

bool DialogState::focusable(int index) const {
    return isButton(index) || isRadio(index) ||
           tmpl_->controls[static_cast<std::size_t>(index)].kind == ControlKind::Story;
}

bool DialogState::checkedId(int id) const {
    for (std::size_t i = 0; i < tmpl_->controls.size(); ++i) {
        // The first control with that id decides; labels all use 0, so only a real control id
        // gives a useful answer.
        if (tmpl_->controls[i].id == id) return checked_[i];
    }
    return false;
}

// For the course dialog, checkRadio(5) walks back to 3, clears 3 to 6, and checks 5; any index
// that is not a radio does nothing, including -1.
void DialogState::checkRadio(int index) {
    if (!isRadio(index)) return;
    // The group is the run of radio buttons around it.
    int first = index;
    while (isRadio(first - 1)) --first;
    for (int i = first; isRadio(i); ++i) checked_[static_cast<std::size_t>(i)] = false;
    checked_[static_cast<std::size_t>(index)] = true;
}

int DialogState::defaultButton() const {
    // A focused push button takes over the default role: with the focus on Refuse, Enter gives
    // CMD_CANCEL rather than Agree's CMD_OK.
    if (isButton(focus_)) return focus_;
    for (std::size_t i = 0; i < tmpl_->controls.size(); ++i) {
        if (tmpl_->controls[i].kind == ControlKind::DefaultButton) return static_cast<int>(i);
    }
    return -1;
}

int DialogState::storyIndex() const {
    for (std::size_t i = 0; i < tmpl_->controls.size(); ++i) {
        if (tmpl_->controls[i].kind == ControlKind::Story) return static_cast<int>(i);
    }
    return -1;
}

// Moving the focus drops any half-done press, so a Space press or mouse press begun on one control
// cannot finish on another.
void DialogState::moveFocus(int index) {
    if (index == focus_) return;
    focus_ = index;
    pressed_ = -1;
    spaceHeld_ = false;
}

void DialogState::tab(bool backwards) {
    // The tab stops: controls with the tab-stop style, and a run of radio
    // buttons as one more stop, entered at its checked button (or its first).
    std::vector<int> stops;
    const int count = static_cast<int>(tmpl_->controls.size());
    for (int i = 0; i < count; ++i) {
        // A group adds one stop, at its first radio only; the stop is the group's checked button.
        // With ISDN (index 4) checked in the course dialog, the stops are 0, 1 and 4.
        if (isRadio(i)) {
            if (isRadio(i - 1)) continue;
            int target = i;
            for (int j = i; isRadio(j); ++j) {
                if (checked_[static_cast<std::size_t>(j)]) target = j;
            }
            stops.push_back(target);
        } else if (tmpl_->controls[static_cast<std::size_t>(i)].tabStop) {
            stops.push_back(i);
        }
    }
    if (stops.empty()) return;
    // Where the focus lies among the stops (a radio counts as its group's).
    int current = -1;
    for (int s = 0; s < static_cast<int>(stops.size()); ++s) {
        int stop = stops[static_cast<std::size_t>(s)];
        bool same = stop == focus_;
        // The focus on radio 6 and the stop at radio 4 both walk back to 3, so they count as the
        // same stop.
        if (!same && isRadio(stop) && isRadio(focus_)) {
            int a = stop, b = focus_;
            while (isRadio(a - 1)) --a;
            while (isRadio(b - 1)) --b;
            same = a == b;
        }
        if (same) current = s;
    }
    int n = static_cast<int>(stops.size());
    int next;
    if (current < 0) {
        next = backwards ? n - 1 : 0;
    } else {
        // Going back adds n - 1 instead of subtracting 1, which keeps the value from going
        // negative before the modulo: from stop 0 of 3 it gives 2.
        next = (current + (backwards ? n - 1 : 1)) % n;
    }
    moveFocus(stops[static_cast<std::size_t>(next)]);
}

void DialogState::arrow(bool forwards) {
    // Arrows move among push buttons, or among the radio buttons of a group,
    // wrapping around; a radio button reached this way is checked.
    if (!isButton(focus_) && !isRadio(focus_)) return;
    const bool radio = isRadio(focus_);
    const int count = static_cast<int>(tmpl_->controls.size());
    int first = focus_, last = focus_;
    if (radio) {
        while (isRadio(first - 1)) --first;
        while (isRadio(last + 1)) ++last;
    } else {
        first = 0;
        last = count - 1;
    }
    int i = focus_;
    // At most count steps, so a dialog with a single push button wraps back to that same button.
    // In the intro, forwards from Refuse (1) skips the label, the story box and the line and lands
    // on Agree (0).
    for (int step = 0; step < count; ++step) {
        i += forwards ? 1 : -1;
        if (i > last) i = first;
        if (i < first) i = last;
        if (radio ? isRadio(i) : isButton(i)) break;
    }
    moveFocus(i);
    // Reaching a radio button by arrow also checks it, so arrows change the chosen course.
    if (radio) checkRadio(i);
}

std::optional<int> DialogState::press(int index) {
    // A push button's id is the command it sends; pressing a radio button only checks it and sends
    // nothing.
    if (isButton(index)) return tmpl_->controls[static_cast<std::size_t>(index)].id;
    if (isRadio(index)) {
        moveFocus(index);
        checkRadio(index);
    }
    return std::nullopt;
}

std::optional<int> DialogState::key(Key key, bool shift) {
    const bool onStory = focus_ >= 0 && focus_ == storyIndex();
    switch (key) {
        case Key::Tab:
            tab(shift);
            return std::nullopt;
        case Key::Left:
        case Key::Up:
            if (onStory) {
                scrollBy(-1);
            } else {
                arrow(false);
            }
            return std::nullopt;
        case Key::Right:
        case Key::Down:
            if (onStory) {
                scrollBy(1);
            } else {
                arrow(true);
            }
            return std::nullopt;
        case Key::PageUp:
            // A page is one line less than the visible height, at least one line: with 5 lines
            // showing, a page is 4, so one line stays in view.
            if (onStory) scrollBy(-std::max(1, storyVisible_ - 1));
            return std::nullopt;
        case Key::PageDown:
            if (onStory) scrollBy(std::max(1, storyVisible_ - 1));
            return std::nullopt;
        case Key::Home:
            if (onStory) scrollTo(0);
            return std::nullopt;
        case Key::End:
            // scrollTo clamps the value, so this stops at the last full page.
            if (onStory) scrollTo(storyLines_);
            return std::nullopt;
        case Key::SpaceDown:
            // Space arms only a push button or a radio button; the action waits for the key's
            // release.
            if (isButton(focus_) || isRadio(focus_)) {
                spaceHeld_ = true;
                pressed_ = focus_;
            }
            return std::nullopt;
        case Key::SpaceUp:
            // The press counts only if the focus has not moved since Space went down; moveFocus
            // clears pressed_, so tabbing away cancels it.
            if (spaceHeld_ && pressed_ == focus_) {
                spaceHeld_ = false;
                pressed_ = -1;
                return press(focus_);
            }
            spaceHeld_ = false;
            pressed_ = -1;
            return std::nullopt;
        case Key::Enter: {
            // Enter fires the default button wherever the focus is, even on the story box or a
            // radio button.
            int button = defaultButton();
            if (button < 0) return std::nullopt;
            return tmpl_->controls[static_cast<std::size_t>(button)].id;
        }
        case Key::Escape:
            return close();
    }
    return std::nullopt;
}

std::optional<int> DialogState::letter(char c, bool alt) {
    // A plain letter works only where the focused control does not take
    // typing; the story box does (it is an edit box).
    if (!alt && focus_ == storyIndex() && focus_ >= 0) return std::nullopt;
    for (int i = 0; i < static_cast<int>(tmpl_->controls.size()); ++i) {
        const Control& control = tmpl_->controls[static_cast<std::size_t>(i)];
        if (!focusable(i)) continue;
        char m = mnemonicOf(control.text);
        // The first focusable control whose mnemonic matches, in any ASCII case, takes the letter:
        // a button gets the focus and sends its command, and a radio button is checked.
        if (m != 0 && upper(m) == upper(c)) {
            if (isButton(i)) moveFocus(i);
            return press(i);
        }
    }
    return std::nullopt;
}

std::optional<int> DialogState::mouseDown(int index) {
    // Labels and the etched line ignore the mouse; the story box takes the focus but is never
    // pressed.
    if (index < 0 || !focusable(index)) return std::nullopt;
    moveFocus(index);
    if (isButton(index) || isRadio(index)) pressed_ = index;
    return std::nullopt;
}

std::optional<int> DialogState::mouseUp(int index) {
    int was = pressed_;
    // While Space holds a press, the mouse button's release leaves it armed.
    if (spaceHeld_) return std::nullopt;  // Space still holds the button
    pressed_ = -1;
    // A release counts only over the control that was pressed, so dragging off a button before
    // letting go cancels it.
    if (was >= 0 && was == index) return press(index);
    return std::nullopt;
}

std::optional<int> DialogState::close() {
    if (tmpl_->cancelCommand == 0) return std::nullopt;
    return tmpl_->cancelCommand;
}

void DialogState::setStoryLines(int total, int visible) {
    // Negative sizes are made 0 and 1; the scroll position is then clamped again, because the last
    // page may have moved.
    storyLines_ = std::max(0, total);
    storyVisible_ = std::max(1, visible);
    scrollTo(scrollTop_);
}

void DialogState::scrollBy(int lines) { scrollTo(scrollTop_ + lines); }

void DialogState::scrollTo(int line) {
    // With 30 lines and 8 visible, the top line stays within 0 to 22; when everything fits, it is
    // always 0.
    scrollTop_ = std::clamp(line, 0, std::max(0, storyLines_ - storyVisible_));
}

// ---- DialogFlow ----------------------------------------------------------

namespace {

// The message boxes of a refusal, in the order they are asked: the three
// questions (Yes/No, question icon), then the answer (OK, stop icon).
struct BoxText {
    Id text;
    Id caption;
    Buttons buttons;
    Icon icon;
};
// Three Yes answers lead to the answer box; a No at any point goes back to the intro.
constexpr int REFUSAL_QUESTIONS = 3;

// Step 0 to 2: the questions; step 3: the answer.
BoxText refusalBox(int step) {
    if (step < REFUSAL_QUESTIONS) {
        static constexpr Id QUESTIONS[REFUSAL_QUESTIONS] = {Id::Question1, Id::Question2,
                                                            Id::Question3};
        return {QUESTIONS[step], Id::QuestionCaption, Buttons::YesNo, Icon::Question};
    }
    return {Id::Stingy, Id::AnswerCaption, Buttons::Ok, Icon::Stop};
}

// Gives -1 when no control has the id; checkRadio does nothing for -1.
int controlIndex(const Template& tmpl, int id) {
    for (std::size_t i = 0; i < tmpl.controls.size(); ++i) {
        if (tmpl.controls[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

// boxState_ needs some template to be built on; showBox rebuilds it on box_ before any question or
// answer stage reads it.
DialogFlow::DialogFlow(Language lang)
    : language_(lang),
      box_{"", 0, 0, {}, 0},
      intro_(introTemplate(lang)),
      course_(courseTemplate(lang)),
      boxState_(introTemplate(lang)) {
    // Dial-up is checked when the course dialog opens.
    course_.checkRadio(controlIndex(courseTemplate(lang), ID_RADIO_DIALUP));
}

DialogState& DialogFlow::state() {
    return stage_ == Stage::Intro ? intro_ : stage_ == Stage::Course ? course_ : boxState_;
}

const DialogState& DialogFlow::state() const {
    return stage_ == Stage::Intro ? intro_ : stage_ == Stage::Course ? course_ : boxState_;
}

void DialogFlow::showBox(int step) {
    // box_ must be assigned before boxState_ is rebuilt, because the new DialogState keeps a
    // pointer to box_; each box starts with fresh focus and press state.
    step_ = step;
    const BoxText box = refusalBox(step);
    box_ = messageBoxTemplate(text(box.text, language_), text(box.caption, language_), box.buttons,
                              language_);
    icon_ = box.icon;
    boxState_ = DialogState(box_);
    // Steps 0 to 2 are the questions; step 3 is the answer box.
    stage_ = step < REFUSAL_QUESTIONS ? Stage::Question : Stage::Answer;
}

// Returns true when the current stage accepts the command; any other command leaves the flow as it
// is and returns false.
bool DialogFlow::command(int command) {
    switch (stage_) {
        case Stage::Intro:
            if (command == CMD_OK) {
                stage_ = Stage::Course;
                return true;
            }
            if (command == CMD_CANCEL) {
                showBox(0);
                return true;
            }
            return false;
        case Stage::Question:
            if (command == CMD_YES) {
                // After the third Yes, step 3 shows the answer box, which ends the game's start
                // with result -1.
                showBox(step_ + 1);
            } else if (command == CMD_NO) {
                // Back to the intro as it was left.
                stage_ = Stage::Intro;
            } else {
                return false;
            }
            return true;
        case Stage::Answer:
            if (command != CMD_OK) return false;
            result_ = -1;
            stage_ = Stage::Done;
            return true;
        case Stage::Course:
            if (command == CMD_OK) {
                // The radio buttons are exclusive, so exactly one is checked, and that button's
                // position gives the course number.
                result_ = courseFromChecks(course_.checkedId(ID_RADIO_DIALUP),
                                           course_.checkedId(ID_RADIO_ISDN),
                                           course_.checkedId(ID_RADIO_ADSL));
            } else if (command == CMD_CANCEL) {
                result_ = -1;
            } else {
                return false;
            }
            stage_ = Stage::Done;
            return true;
        case Stage::Done:
            return false;
    }
    return false;
}

// The first true answer wins; with none checked, the result is 3.
int courseFromChecks(bool dialup, bool isdn, bool adsl) {
    if (dialup) return 0;
    if (isdn) return 1;
    if (adsl) return 2;
    return 3;
}

// Gives the byte right after the first single '&', or 0 when there is none; for a double-byte
// character this is its lead byte.
char mnemonicOf(const std::string& text) {
    int at = -1;
    std::string plain = stripMnemonic(text, &at);
    return at >= 0 ? plain[static_cast<std::size_t>(at)] : 0;
}

// "Save &As" gives "Save As" with the underline at 5; "&&Go" gives "&Go" with none (-1), and a
// lone '&' at the end is kept as it is.
std::string stripMnemonic(const std::string& text, int* underlineAt) {
    std::string out;
    int at = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (isLeadByte(c) && i + 1 < text.size()) {
            out.push_back(text[i]);
            out.push_back(text[++i]);
            continue;
        }
        if (c == '&' && i + 1 < text.size()) {
            ++i;
            // Only the first mnemonic counts; an escaped "&&" never marks one.
            if (text[i] != '&' && at < 0) at = static_cast<int>(out.size());
            out.push_back(text[i]);
            // When the underlined character takes two bytes, both are copied so the trail byte is
            // not read as a new character.
            if (isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
                out.push_back(text[++i]);
            }
            continue;
        }
        out.push_back(text[i]);
    }
    if (underlineAt != nullptr) *underlineAt = at;
    return out;
}

}  // namespace velno::dialog
