/*
 * Pins down how a command number travels along a chain of maps, pane first, then frame, then app,
 * and how the router's actions take on the resulting state. Handlers append to a shared log, so
 * one string shows both who ran and in what order.
 */
#include "toolkit/CommandRouter.h"

#include <QAction>
#include <gtest/gtest.h>
#include <string>

namespace {

struct CommandRouterTest : ::testing::Test {
    CommandMap pane, frame, app;
    // The chain is set from the addresses of the maps, so the router is declared after them and
    // destroyed before them.
    CommandRouter router;
    std::string log;

    void SetUp() override { router.setChain({&pane, &frame, &app}); }
};

} // namespace

TEST_F(CommandRouterTest, TheFirstMapThatHandlesACommandWins)
{
    pane.onCommand(1, [this] { log += "pane1 "; });
    frame.onCommand(1, [this] { log += "frame1 "; });
    frame.onCommand(2, [this] { log += "frame2 "; });
    app.onCommandRange(2, 9, [this](std::uint16_t id) { log += "app" + std::to_string(id) + " "; });

    // Command 1 is in pane and frame, and pane wins. Command 2 is in frame and in app's range, and
    // frame wins. Only the range covers 5, and its handler receives the number.
    EXPECT_TRUE(router.execute(1));
    EXPECT_TRUE(router.execute(2));
    EXPECT_TRUE(router.execute(5));
    EXPECT_EQ(log, "pane1 frame2 app5 ");
}

TEST_F(CommandRouterTest, ACommandNobodyHandlesHasNoEffectAndItsItemIsDisabled)
{
    frame.onCommand(1, [this] { log += "1"; });
    QAction* orphan = router.action(77);
    QAction* handled = router.action(1);
    EXPECT_FALSE(router.execute(77));
    EXPECT_EQ(log, "");
    EXPECT_FALSE(orphan->isEnabled());
    EXPECT_TRUE(handled->isEnabled());
}

TEST_F(CommandRouterTest, UpdateHandlersFollowTheSameOrderAndSetEnabledAndCheck)
{
    bool paneSays = false;
    frame.onCommand(3, [] {});
    // Pane has no command handler for 3, yet its update handler comes first, so frame's
    // Enable(true) does not override it.
    pane.onUpdate(3, [&](CCmdUI& ui) { ui.Enable(paneSays); ui.SetCheck(paneSays); });
    frame.onUpdate(3, [](CCmdUI& ui) { ui.Enable(true); });
    QAction* action = router.action(3);

    router.updateAll();
    EXPECT_FALSE(action->isEnabled());
    EXPECT_FALSE(action->isChecked());

    paneSays = true;
    // Changing the variable tells the router nothing; the action follows at the next pass.
    router.updateAll();
    EXPECT_TRUE(action->isEnabled());
    EXPECT_TRUE(action->isChecked());
}

TEST_F(CommandRouterTest, EveryCommandIsFollowedByAnUpdatePass)
{
    bool on = false;
    frame.onCommand(4, [&] { on = !on; });
    frame.onUpdate(4, [&](CCmdUI& ui) { ui.SetCheck(on); });
    QAction* action = router.action(4);
    router.updateAll();
    ASSERT_FALSE(action->isChecked());

    // No updateAll here: the check mark must follow from triggering alone.
    action->trigger();
    EXPECT_TRUE(on);
    EXPECT_TRUE(action->isChecked());
    action->trigger();
    EXPECT_FALSE(on);
    EXPECT_FALSE(action->isChecked());
}

TEST_F(CommandRouterTest, RangesMatchTheirBoundsOnly)
{
    app.onCommandRange(10, 20, [this](std::uint16_t id) { log += std::to_string(id) + " "; });
    app.onCommandRange(30, 30, [this](std::uint16_t id) { log += std::to_string(id) + " "; });
    // Both bounds belong to a range, and 30 to 30 is a range of one, so 9, 21, 29 and 31 fall
    // through.
    for (std::uint16_t id : {9, 10, 20, 21, 29, 30, 31})
        router.execute(id);
    EXPECT_EQ(log, "10 20 30 ");
}
