/*
 * Tests the prompt for access to reminders and the answer kept from it. Scripted alerts stand in
 * for the user, and the answer arrives through a callback when the posted work runs, so a test has
 * to run the queue before it looks. The answer lives in a file at a static path shared by these
 * tests, so each test starts and ends by removing it.
 */
#include "model/RemindersAccess.h"

#include "support/ManualClockFixture.h"
#include "support/ScriptedAlerts.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quillory;
using platform::reminders::AccessAuthority;

namespace {

class RemindersAccessTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override { QFile::remove(RemindersAccess::answerPath()); }
    void TearDown() override { QFile::remove(RemindersAccess::answerPath()); }

    // One store's request, answered after the main queue ran.
    std::optional<AccessAuthority::Answer> request()
    {
        // Stays empty if no answer came. The callback writes to this local, so the queue has to
        // run before the function returns.
        std::optional<AccessAuthority::Answer> got;
        // The RemindersAccess object is a temporary, gone at the end of this statement, so the
        // answer must arrive without it.
        RemindersAccess("/home/u/calendars").requestDecision([&](AccessAuthority::Answer a) { got = a; });
        clock.runPosted();
        return got;
    }
    void writeAnswer(const QByteArray& text)
    {
        // Opening for writing cuts off old content, and the destructor closes the file, so the
        // text is on disk before the next request reads it.
        QFile f(RemindersAccess::answerPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    quillory::test::ScriptedAlerts alerts;
};

} // namespace

TEST_F(RemindersAccessTest, TheFirstRequestAsksWithoutBlockingAndTheAnswerHoldsForLaterStores)
{
    for (const char* choice : {"Allow", "Don't Allow"}) {
        SCOPED_TRACE(choice);
        // Forgets the previous round's answer; otherwise the second choice would never be asked
        // for.
        QFile::remove(RemindersAccess::answerPath());
        // The list of shown alerts grows over both rounds, so the checks compare with this
        // starting count.
        const std::size_t before = alerts.shown().size();
        alerts.choose(choice);
        std::optional<AccessAuthority::Answer> got;
        RemindersAccess("/home/u/calendars").requestDecision([&](AccessAuthority::Answer a) { got = a; });
        EXPECT_FALSE(got) << "answered inside the request";
        clock.runPosted();
        ASSERT_TRUE(got);
        const bool allowed = QByteArray(choice) == "Allow";
        EXPECT_EQ(got->granted, allowed);
        EXPECT_FALSE(got->error);
        ASSERT_EQ(alerts.shown().size(), before + 1);
        const auto& shown = alerts.shown().back();
        EXPECT_FALSE(shown.modal);
        EXPECT_EQ(shown.title, "Reminders access");
        EXPECT_TRUE(shown.messageText.contains("Quillory")) << shown.messageText.toStdString();
        EXPECT_TRUE(shown.messageText.contains("/home/u/calendars"));
        EXPECT_EQ(shown.buttons, (QStringList{"Don't Allow", "Allow"}));
        EXPECT_EQ(RemindersAccess::rememberedAnswer(),
                  allowed ? RemindersAccess::Answer::Granted : RemindersAccess::Answer::Refused);
        // A later store gets the same answer without a prompt.
        const auto again = request();
        ASSERT_TRUE(again);
        EXPECT_EQ(again->granted, allowed);
        // The count has not moved, so the answer came from memory, for a refusal as much as for a
        // grant.
        EXPECT_EQ(alerts.shown().size(), before + 1);
    }
}

TEST_F(RemindersAccessTest, ClosingRefusesOnceAndNoDisplayRefusesWithAnError)
{
    // Closing the prompt refuses this one request but stores nothing, so the next request asks
    // again.
    alerts.escape();
    auto closed = request();
    ASSERT_TRUE(closed);
    EXPECT_FALSE(closed->granted);
    EXPECT_FALSE(closed->error);
    EXPECT_EQ(RemindersAccess::rememberedAnswer(), RemindersAccess::Answer::Unanswered);

    alerts.noDisplay();
    auto unseen = request();
    ASSERT_TRUE(unseen);
    EXPECT_FALSE(unseen->granted);
    // The error is what sets "could not ask" apart from a plain refusal, since granted is false in
    // both.
    EXPECT_TRUE(unseen->error);
    EXPECT_EQ(RemindersAccess::rememberedAnswer(), RemindersAccess::Answer::Unanswered);

    // A damaged answer file is no answer: the user is asked.
    writeAnswer("granted, probably\n");
    alerts.choose("Allow");
    EXPECT_TRUE(request()->granted);
    // Three prompts: the closed one, the one without a display, which counts too, and the one
    // after the damaged file.
    EXPECT_EQ(alerts.shown().size(), 3u);
}

TEST_F(RemindersAccessTest, AskingAgainChangesOnlyTheRememberedAnswer)
{
    // With a grant already on file, a request would not prompt. showAccessPrompt does so anyway,
    // and the new choice replaces the old one.
    writeAnswer("granted\n");
    std::optional<RemindersAccess::Answer> now;
    alerts.choose("Don't Allow");
    RemindersAccess::showAccessPrompt("/x", [&](RemindersAccess::Answer a) { now = a; });
    clock.runPosted();
    EXPECT_EQ(now, RemindersAccess::Answer::Refused);
    EXPECT_EQ(RemindersAccess::rememberedAnswer(), RemindersAccess::Answer::Refused);

    alerts.escape();
    RemindersAccess::showAccessPrompt("/x", [&](RemindersAccess::Answer a) { now = a; });
    clock.runPosted();
    // Closing reports the answer already held, here the refusal made just before, and not
    // Unanswered.
    EXPECT_EQ(now, RemindersAccess::Answer::Refused) << "closing leaves the answer";
    EXPECT_EQ(alerts.shown().size(), 2u);
}
