// SPDX-License-Identifier: MIT
// The dialogs' behaviour without a display: focus, keys, mouse, results and
// the chain of confirmations.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/common/maker_notice.h"
#include "shell/common/dialog_logic.h"
#include "shell/sdl/sjis.h"

namespace {

using namespace velno::dialog;

using Stage = DialogFlow::Stage;

const char* const QUESTIONS[] = {
    "\x82\xA6\x81[\x81H\x81@\x82\xBB\x82\xEA\x82\xCD\x96{\x93\x96\x81H",  // えー？　それは本当？
    "\x96{\x93\x96\x82\xC9\x96{\x93\x96\x81H",                              // 本当に本当？
    "\x96{\x93\x96\x82\xC9\x96{\x93\x96\x82\xC9\x96{\x93\x96\x81H",          // 本当に本当に本当？
};

int indexOf(const Template& t, int id) {
    for (std::size_t i = 0; i < t.controls.size(); ++i) {
        if (t.controls[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

// A message box as the player sees it.
struct Box {
    std::string text, caption;
    Buttons buttons;
    Icon icon;
};

bool boxIsUp(const DialogFlow& flow) {
    return flow.stage() == Stage::Question || flow.stage() == Stage::Answer;
}

Box boxUp(const DialogFlow& flow) {
    const Template& t = flow.layout();
    return {t.controls.at(0).text, t.caption,
            indexOf(t, CMD_YES) >= 0 && indexOf(t, CMD_NO) >= 0 ? Buttons::YesNo : Buttons::Ok,
            flow.icon()};
}

// Refuses the intro, answers the questions from a script and OKs the answer
// box; returns the boxes shown, in order.
std::vector<Box> refuse(DialogFlow& flow, std::deque<int> answers) {
    std::vector<Box> asked;
    EXPECT_TRUE(flow.command(CMD_CANCEL));
    while (boxIsUp(flow)) {
        asked.push_back(boxUp(flow));
        if (flow.stage() == Stage::Answer) {
            flow.command(CMD_OK);
        } else {
            if (answers.empty()) break;
            flow.command(answers.front());
            answers.pop_front();
        }
    }
    return asked;
}

TEST(IntroDialog, AgreeOpensTheCourseDialogAndAsksNothing) {
    DialogFlow flow;
    EXPECT_TRUE(flow.command(CMD_OK));
    EXPECT_EQ(flow.stage(), Stage::Course);
    EXPECT_EQ(flow.layout().caption, courseTemplate().caption);
}

TEST(IntroDialog, RefusalConfirmedThreeTimesEndsWithoutACourse) {
    DialogFlow flow;
    const std::vector<Box> asked = refuse(flow, {CMD_YES, CMD_YES, CMD_YES});
    ASSERT_EQ(asked.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(asked[i].text, QUESTIONS[i]);
        EXPECT_EQ(asked[i].caption, "\x8E\xBF\x96\xE2");  // 質問
        EXPECT_EQ(asked[i].buttons, Buttons::YesNo);
        EXPECT_EQ(asked[i].icon, Icon::Question);
    }
    EXPECT_EQ(asked[3].text, "\x83P\x83`!!");         // ケチ!!
    EXPECT_EQ(asked[3].caption, "\x89\xF1\x93\x9A");  // 回答
    EXPECT_EQ(asked[3].buttons, Buttons::Ok);
    EXPECT_EQ(asked[3].icon, Icon::Stop);
    EXPECT_TRUE(flow.done());
    EXPECT_EQ(flow.result(), -1);
}

TEST(IntroDialog, AnyNoStopsTheQuestionsAndKeepsTheDialogOpen) {
    for (int noAt = 0; noAt < 3; ++noAt) {
        SCOPED_TRACE(noAt);
        DialogFlow flow;
        std::deque<int> answers(static_cast<std::size_t>(noAt), CMD_YES);
        answers.push_back(CMD_NO);
        EXPECT_EQ(refuse(flow, answers).size(), static_cast<std::size_t>(noAt + 1));
        EXPECT_EQ(flow.stage(), Stage::Intro);
        // After a No the player can still agree.
        EXPECT_TRUE(flow.command(CMD_OK));
        EXPECT_EQ(flow.stage(), Stage::Course);
    }
}

TEST(IntroDialog, EscapeAndCloseBoxGiveTheRefusal) {
    DialogState state(introTemplate());
    EXPECT_EQ(state.key(Key::Escape), CMD_CANCEL);
    EXPECT_EQ(state.close(), CMD_CANCEL);
    // Either starts the questions, as the refuse button does.
    for (bool closeBox : {false, true}) {
        DialogFlow flow;
        const std::optional<int> command =
            closeBox ? flow.state().close() : flow.state().key(Key::Escape);
        ASSERT_TRUE(command.has_value());
        EXPECT_TRUE(flow.command(*command));
        ASSERT_EQ(flow.stage(), Stage::Question) << closeBox;
        EXPECT_EQ(boxUp(flow).text, QUESTIONS[0]);
    }
}

TEST(IntroDialog, KeyboardFocusAndMnemonics) {
    const Template& t = introTemplate();
    DialogState state(t);
    const int agree = indexOf(t, CMD_OK), refuse = indexOf(t, CMD_CANCEL), story = indexOf(t, ID_STORY);
    EXPECT_EQ(state.focus(), agree);  // the first tab stop
    EXPECT_EQ(state.key(Key::Enter), CMD_OK);
    state.key(Key::Tab);
    EXPECT_EQ(state.focus(), refuse);
    EXPECT_EQ(state.defaultButton(), refuse);  // Enter follows the focused button
    EXPECT_EQ(state.key(Key::Enter), CMD_CANCEL);
    state.key(Key::Tab);
    EXPECT_EQ(state.focus(), story);
    EXPECT_EQ(state.defaultButton(), agree);
    EXPECT_EQ(state.key(Key::Enter), CMD_OK);
    EXPECT_EQ(state.letter('a', false), std::nullopt);  // the text box takes typing
    EXPECT_EQ(state.letter('n', true), CMD_CANCEL);     // Alt+N
    EXPECT_EQ(state.focus(), refuse);
    EXPECT_EQ(state.letter('A', false), CMD_OK);
    state.key(Key::Tab, true);
    EXPECT_EQ(state.focus(), story);  // Shift+Tab goes back, wrapping
}

TEST(IntroDialog, SpacePressesOnReleaseAndMouseOnlyOverTheSameButton) {
    const Template& t = introTemplate();
    DialogState state(t);
    const int agree = indexOf(t, CMD_OK), refuse = indexOf(t, CMD_CANCEL);
    EXPECT_EQ(state.key(Key::SpaceDown), std::nullopt);
    EXPECT_EQ(state.pressed(), agree);
    EXPECT_EQ(state.key(Key::SpaceUp), CMD_OK);

    EXPECT_EQ(state.mouseDown(refuse), std::nullopt);
    EXPECT_EQ(state.mouseUp(-1), std::nullopt);  // released elsewhere: no command
    EXPECT_EQ(state.focus(), refuse);
    state.mouseDown(refuse);
    EXPECT_EQ(state.mouseUp(refuse), CMD_CANCEL);
}

TEST(IntroDialog, StoryScrollsWithinItsLines) {
    const Template& t = introTemplate();
    DialogState state(t);
    state.setStoryLines(20, 8);
    state.mouseDown(indexOf(t, ID_STORY));
    state.key(Key::Down);
    state.key(Key::Down);
    EXPECT_EQ(state.scrollTop(), 2);
    state.key(Key::PageDown);
    EXPECT_EQ(state.scrollTop(), 9);
    state.key(Key::End);
    EXPECT_EQ(state.scrollTop(), 12);
    state.scrollBy(5);
    EXPECT_EQ(state.scrollTop(), 12);
    state.key(Key::Home);
    EXPECT_EQ(state.scrollTop(), 0);
    state.scrollBy(-3);
    EXPECT_EQ(state.scrollTop(), 0);
    state.setStoryLines(5, 8);  // everything fits: no scrolling
    state.key(Key::Down);
    EXPECT_EQ(state.scrollTop(), 0);
}

TEST(CourseDialog, CourseRuleReadsOnlyTheFirstThreeButtons) {
    EXPECT_EQ(courseFromChecks(true, false, false), 0);
    EXPECT_EQ(courseFromChecks(false, true, false), 1);
    EXPECT_EQ(courseFromChecks(false, false, true), 2);
    EXPECT_EQ(courseFromChecks(false, false, false), 3);
    EXPECT_EQ(courseFromChecks(true, true, true), 0);  // the first checked wins
}

// Agrees, runs keys on the course dialog and presses OK unless a key ended
// it: the flow's result, or nothing while it is open.
std::optional<int> courseAfter(const std::vector<Key>& keys) {
    DialogFlow flow;
    flow.command(CMD_OK);
    for (Key k : keys) {
        if (auto cmd = flow.state().key(k)) {
            flow.command(*cmd);
            break;
        }
    }
    if (!flow.done()) flow.command(CMD_OK);
    return flow.done() ? std::optional<int>(flow.result()) : std::nullopt;
}

TEST(CourseDialog, KeyboardPicksACourse) {
    using K = Key;
    EXPECT_EQ(courseAfter({K::Enter}), 0);  // untouched: dial-up
    EXPECT_EQ(courseAfter({K::Tab, K::Tab, K::Down, K::Enter}), 1);
    EXPECT_EQ(courseAfter({K::Tab, K::Tab, K::Down, K::Down, K::Enter}), 2);
    EXPECT_EQ(courseAfter({K::Tab, K::Tab, K::Up, K::Enter}), 3);  // arrows wrap
    EXPECT_EQ(courseAfter({K::Tab, K::Tab, K::Right, K::Right, K::Right, K::Enter}), 3);
    EXPECT_EQ(courseAfter({K::Tab, K::Enter}), -1);  // Cancel focused
    EXPECT_EQ(courseAfter({K::Escape}), -1);
    // Shift+Tab from OK lands on the group at its checked button.
    EXPECT_EQ(courseAfter({K::Tab, K::Tab, K::Down, K::Down, K::Tab, K::Tab, K::Tab, K::Enter}), 2);
}

TEST(CourseDialog, TabEntersTheRadioGroupAtItsCheckedButton) {
    const Template& t = courseTemplate();
    DialogState state(t);
    state.checkRadio(indexOf(t, ID_RADIO_ADSL));
    state.key(Key::Tab);
    state.key(Key::Tab);
    EXPECT_EQ(state.focus(), indexOf(t, ID_RADIO_ADSL));
    state.key(Key::Tab);
    EXPECT_EQ(state.focus(), indexOf(t, CMD_OK));
    state.key(Key::Tab, true);
    EXPECT_EQ(state.focus(), indexOf(t, ID_RADIO_ADSL));
}

// Agrees, runs `actions` on the course dialog, then presses OK: the course.
int courseWith(const std::function<void(DialogState&)>& actions) {
    DialogFlow flow;
    flow.command(CMD_OK);
    EXPECT_TRUE(flow.state().checkedId(ID_RADIO_DIALUP));  // checked when it opens
    actions(flow.state());
    EXPECT_FALSE(flow.command(42));  // no command of the course dialog
    EXPECT_FALSE(flow.done());
    EXPECT_TRUE(flow.command(CMD_OK));
    return flow.done() ? flow.result() : -2;
}

TEST(CourseDialog, MouseAndSpaceCheckOneRadioAtATime) {
    const Template& t = courseTemplate();
    const int hikari = indexOf(t, ID_RADIO_HIKARI), isdn = indexOf(t, ID_RADIO_ISDN);
    const auto clickHikari = [hikari](DialogState& state) {
        state.mouseDown(hikari);
        EXPECT_FALSE(state.checked(hikari));  // a click checks on release
        EXPECT_EQ(state.mouseUp(hikari), std::nullopt);
        EXPECT_TRUE(state.checked(hikari));
        EXPECT_FALSE(state.checkedId(ID_RADIO_DIALUP));
    };
    EXPECT_EQ(courseWith(clickHikari), 3);
    EXPECT_EQ(courseWith([&](DialogState& state) {
                  clickHikari(state);
                  state.mouseDown(isdn);
                  state.mouseUp(isdn);
                  EXPECT_FALSE(state.checked(hikari));
                  state.key(Key::Down);
                  state.key(Key::SpaceDown);
                  state.key(Key::SpaceUp);
              }),
              2);
}

TEST(MessageBox, YesNoCannotBeEscapedButOkCan) {
    Template yesNo = messageBoxTemplate("q", "c", Buttons::YesNo);
    DialogState q(yesNo);
    EXPECT_EQ(q.key(Key::Escape), std::nullopt);
    EXPECT_EQ(q.close(), std::nullopt);
    EXPECT_EQ(q.key(Key::Enter), CMD_YES);
    q.key(Key::Right);
    EXPECT_EQ(q.key(Key::Enter), CMD_NO);
    EXPECT_EQ(q.letter('y', true), CMD_YES);
    EXPECT_EQ(q.letter('n', false), CMD_NO);

    Template ok = messageBoxTemplate("t", "c", Buttons::Ok);
    DialogState o(ok);
    EXPECT_EQ(o.key(Key::Escape), CMD_OK);
    EXPECT_EQ(o.key(Key::Enter), CMD_OK);
}

// Whole sequences of commands: the dialogs and boxes shown, in order, and the
// result.
TEST(DialogFlow, CommandSequencesGiveTheirResults) {
    struct Case {
        const char* name;
        std::vector<int> commands;
        int result;  // -2: still open
        std::vector<std::string> captions;  // of each dialog shown, in order
    };
    const std::string intro = introTemplate().caption, course = courseTemplate().caption;
    const std::string question = "\x8E\xBF\x96\xE2", answer = "\x89\xF1\x93\x9A";
    const std::vector<Case> cases = {
        {"agree, dial-up", {CMD_OK, CMD_OK}, 0, {intro, course, ""}},
        {"agree, cancel", {CMD_OK, CMD_CANCEL}, -1, {intro, course, ""}},
        {"refuse, confirmed", {CMD_CANCEL, CMD_YES, CMD_YES, CMD_YES, CMD_OK}, -1,
         {intro, question, question, question, answer, ""}},
        {"refuse, no at the second", {CMD_CANCEL, CMD_YES, CMD_NO, CMD_OK, CMD_OK}, 0,
         {intro, question, question, intro, course, ""}},
        {"ignored commands", {CMD_YES, CMD_CANCEL, CMD_OK}, -2, {intro, intro, question, question}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogFlow flow;
        std::vector<std::string> shown{flow.layout().caption};
        for (int command : c.commands) {
            flow.command(command);
            shown.push_back(flow.done() ? "" : flow.layout().caption);
        }
        EXPECT_EQ(shown, c.captions);
        EXPECT_EQ(flow.done() ? flow.result() : -2, c.result);
    }
}

TEST(DialogFlow, TheIntroKeepsItsFocusUnderTheQuestions) {
    DialogFlow flow;
    flow.state().key(Key::Tab);  // focus on the refuse button
    const int focus = flow.state().focus();
    ASSERT_TRUE(flow.command(*flow.state().key(Key::Enter)));
    EXPECT_EQ(flow.stage(), DialogFlow::Stage::Question);
    EXPECT_EQ(flow.layout().controls[0].text, QUESTIONS[0]);
    EXPECT_EQ(flow.icon(), Icon::Question);
    EXPECT_EQ(flow.state().key(Key::Escape), std::nullopt);  // a question must be answered
    flow.command(*flow.state().letter('n', true));
    EXPECT_EQ(flow.stage(), DialogFlow::Stage::Intro);
    EXPECT_EQ(flow.state().focus(), focus);
    // The course dialog opens with dial-up checked; the arrows pick ADSL.
    flow.command(*flow.state().letter('a', true));
    ASSERT_EQ(flow.stage(), DialogFlow::Stage::Course);
    EXPECT_TRUE(flow.state().checkedId(ID_RADIO_DIALUP));
    flow.state().key(Key::Tab);
    flow.state().key(Key::Tab);
    flow.state().key(Key::Down);
    flow.state().key(Key::Down);
    flow.command(*flow.state().key(Key::Enter));
    EXPECT_TRUE(flow.done());
    EXPECT_EQ(flow.result(), 2);
}

TEST(Mnemonic, MarkerIsFoundAndRemovedInShiftJis) {
    int at = -2;
    // 同意する(&A): the A sits after 8 bytes of text and the '('.
    EXPECT_EQ(stripMnemonic("\x93\xAF\x88\xD3\x82\xB7\x82\xE9(&A)", &at),
              "\x93\xAF\x88\xD3\x82\xB7\x82\xE9(A)");
    EXPECT_EQ(at, 9);
    EXPECT_EQ(stripMnemonic("a&&b", &at), "a&b");
    EXPECT_EQ(at, -1);
    EXPECT_EQ(mnemonicOf("OK"), 0);
    EXPECT_EQ(mnemonicOf("&Yes"), 'Y');
    EXPECT_EQ(stripMnemonic("x&", &at), "x&");  // a trailing marker is kept
}

}  // namespace

// The intro's maker's notice is the one every shell shows: the Shift-JIS
// text drawn here reads the same as the UTF-8 text the Windows resources and
// the browser take.
TEST(MakerNotice, OneTextInEveryShell) {
    EXPECT_EQ(velno::sjisToUtf8(MAKER_NOTICE_SJIS), VELNO_MAKER_NOTICE_UTF8);
    const auto& controls = velno::dialog::introTemplate().controls;
    const auto notice = std::find_if(controls.begin(), controls.end(), [](const auto& c) {
        return c.kind == velno::dialog::ControlKind::Label && c.y == 126;
    });
    ASSERT_NE(notice, controls.end());
    EXPECT_EQ(notice->text, MAKER_NOTICE_SJIS);
}
