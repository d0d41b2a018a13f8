/*
 * Checks what the dialog lists, suggests, selects and returns for a display whose modes each test
 * sets. Every test but the layout one goes through runDialog, which opens the dialog, takes a
 * snapshot while it is up, lets a callback end it and hands back snapshot, result and choice
 * together. Records are told apart by backendId, because two of them can have the same text.
 */
#include "display/ChangeResolutionDialog.h"

#include "DialogDriving.h"
#include "FakeDisplayModes.h"
#include "ModalScript.h"

#include <QGroupBox>
#include <gtest/gtest.h>

namespace {

using platform::DisplayMode;

// Keeps the order of the records, so a comparison checks both which records are there and how they
// are sorted.
std::vector<std::uint64_t> idsOf(const std::vector<DisplayMode>& modes)
{
    std::vector<std::uint64_t> ids;
    for (const DisplayMode& mode : modes)
        ids.push_back(mode.backendId);
    return ids;
}

// The view is a snapshot from while the dialog was up, and the other two are read after it closed,
// so a test can compare both sides once the dialog object is gone.
struct DialogRun {
    DialogView view;
    // Neither QDialog::Rejected (0) nor QDialog::Accepted (1), so a run that never stored its
    // result matches neither.
    int result = -1;
    std::optional<DisplayMode> chosen;
};

// Runs the real dialog modally, looks at it once it is up, then lets act end it.
DialogRun runDialog(FakeDisplayModes& modes, const std::function<void(QWidget*)>& act = clickCancel)
{
    DialogRun run;
    CChangeResolutionDialog dialog(modes);
    // The script has to exist before DoModal, which blocks until the dialog ends: its timer fires
    // inside the modal event loop and runs this step there. The look comes before act, since act
    // may close the dialog.
    ModalScript script({[&](QWidget* modal) {
        run.view = look(modal);
        act(modal);
    }});
    run.result = dialog.DoModal();
    run.chosen = dialog.chosenMode();
    // Exactly one modal window may open per run. A second one would find no step left, be closed
    // by the script and show up in the unexpected count.
    EXPECT_EQ(script.handled(), 1);
    EXPECT_EQ(script.unexpected(), 0);
    return run;
}

// The current mode carries id 100, apart from the small ids the tests give to the offered modes.
// Only the list varies; a test that needs another rate changes it afterwards.
FakeDisplayModes display8Bit72Hz(std::vector<DisplayMode> modes)
{
    FakeDisplayModes fake;
    fake.current = displayMode(1024, 768, 8, 72, 100);
    fake.modes = std::move(modes);
    return fake;
}

TEST(ChangeResolutionDialog, ShowsTheCurrentModeAndOffersOnlyDeeperModesOfItsSize)
{
    FakeDisplayModes fake = display8Bit72Hz({
        displayMode(1024, 768, 16, 60, 1),
        displayMode(800, 600, 32, 60, 2),   // other size
        displayMode(1024, 600, 32, 60, 3),  // other height
        displayMode(1280, 768, 32, 60, 4),  // other width
        displayMode(1024, 768, 8, 72, 5),   // the current depth
        displayMode(1024, 768, 4, 60, 6),   // fewer colours
        displayMode(1024, 768, 9, 60, 7),   // just more than 8 bits
        displayMode(1024, 768, 32, 75, 8),
    });
    const DialogRun run = runDialog(fake);

    EXPECT_EQ(run.view.current, QStringList({"1024 pixels", "768 pixels", "8-bit", "72 Hertz"}));
    EXPECT_EQ(run.view.sentence, "Your computer is currently running in 8-bit color mode. "
                                 "For proper operation more than 256 colors are required.");
    // Text order, as a sorted list box keeps it: "9-bit" after "32-bit".
    EXPECT_EQ(run.view.items, QStringList({"1024 x 768, 16-bit  60 Hertz", "1024 x 768, 32-bit  75 Hertz",
                                           "1024 x 768, 9-bit  60 Hertz"}));
    // Of the eight records only 1, 7 and 8 have both the current width and height and more than 8
    // bits. Their ids follow the text order of the items, so 8 comes before 7.
    EXPECT_EQ(idsOf(run.view.itemModes), (std::vector<std::uint64_t>{1, 8, 7}));
    EXPECT_EQ(run.result, QDialog::Rejected);
    EXPECT_FALSE(run.chosen);
}

TEST(ChangeResolutionDialog, InsertsEachItemAtItsSortedPlaceWithItsOwnRecord)
{
    // The records come in neither depth nor rate order, so a list that merely appended them would
    // fail.
    FakeDisplayModes fake = display8Bit72Hz({
        displayMode(1024, 768, 32, 60, 1),
        displayMode(1024, 768, 16, 100, 2),
        displayMode(1024, 768, 16, 75, 3),
        displayMode(1024, 768, 24, 60, 4),
        displayMode(1024, 768, 16, 60, 5),
    });
    const DialogRun run = runDialog(fake);

    // Rates are padded to three places, which makes text order agree with number order: the space
    // in " 75" sorts before the 1 in "100". Without the padding, 100 would come before 60.
    EXPECT_EQ(run.view.items, QStringList({"1024 x 768, 16-bit  60 Hertz", "1024 x 768, 16-bit  75 Hertz",
                                           "1024 x 768, 16-bit 100 Hertz", "1024 x 768, 24-bit  60 Hertz",
                                           "1024 x 768, 32-bit  60 Hertz"}));
    EXPECT_EQ(idsOf(run.view.itemModes), (std::vector<std::uint64_t>{5, 3, 2, 4, 1}));
    // Ids here are one more than the position in fake.modes, so id 5 is compared with
    // fake.modes[4]. This catches an item whose text is right but whose record belongs to a
    // neighbour.
    for (std::size_t i = 0; i < run.view.itemModes.size(); ++i)
        EXPECT_EQ(run.view.itemModes[i], fake.modes[static_cast<std::size_t>(run.view.itemModes[i].backendId - 1)])
            << "item " << i << " carries the whole record it was made from";
}

struct SuggestionCase {
    const char* what;
    std::uint32_t currentHertz;
    std::vector<DisplayMode> modes;
    std::uint64_t suggestedId;
};

TEST(ChangeResolutionDialog, SuggestsTheDeepestModeAtTheFastestRateNotAboveTheCurrentOne)
{
    const std::uint32_t huge = 0x80000000u; // negative if compared signed
    // The order of the modes matters. The first one offered is held whatever its rate; a later one
    // of equal depth replaces it only if it is faster and not above the current rate. With 60, 70,
    // 85 against 72, 70 replaces 60 and 85 is too fast. With 85, 60, 70, the 85 is held first and
    // neither slower rate displaces it. In the last case 85 is below the huge current rate only
    // when compared unsigned.
    const SuggestionCase cases[] = {
        {"60, 70, 85 against 72 takes 70", 72,
         {displayMode(1024, 768, 32, 60, 1), displayMode(1024, 768, 32, 70, 2), displayMode(1024, 768, 32, 85, 3)}, 2},
        {"85, 60, 70 against 72 keeps the first met", 72,
         {displayMode(1024, 768, 32, 85, 1), displayMode(1024, 768, 32, 60, 2), displayMode(1024, 768, 32, 70, 3)}, 1},
        {"the current rate itself may be taken", 72,
         {displayMode(1024, 768, 32, 60, 1), displayMode(1024, 768, 32, 72, 2)}, 2},
        {"a slower rate never replaces", 72,
         {displayMode(1024, 768, 32, 70, 1), displayMode(1024, 768, 32, 60, 2)}, 1},
        {"a deeper mode wins whatever its rate", 72,
         {displayMode(1024, 768, 16, 72, 1), displayMode(1024, 768, 32, 100, 2)}, 2},
        {"a shallower mode never replaces", 72,
         {displayMode(1024, 768, 32, 60, 1), displayMode(1024, 768, 16, 72, 2)}, 1},
        {"depths compare unsigned", 72,
         {displayMode(1024, 768, 32, 60, 1), displayMode(1024, 768, huge, 60, 2)}, 2},
        {"rates compare unsigned", huge,
         {displayMode(1024, 768, 32, 60, 1), displayMode(1024, 768, 32, 85, 2)}, 2},
    };
    for (const SuggestionCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDisplayModes fake = display8Bit72Hz(c.modes);
        // The helper always starts at 72 Hertz; the last case needs the huge rate instead.
        fake.current->frequency = c.currentHertz;
        const DialogRun run = runDialog(fake);
        const DisplayMode& expected = c.modes[static_cast<std::size_t>(c.suggestedId - 1)];
        // The casts to int matter for the huge depth, whose expected text is "-2147483648-bit": it
        // is compared unsigned but shown signed.
        EXPECT_EQ(run.view.suggested, QStringList({QString::asprintf("%d pixels", static_cast<int>(expected.width)),
                                                   QString::asprintf("%d pixels", static_cast<int>(expected.height)),
                                                   QString::asprintf("%d-bit", static_cast<int>(expected.bitsPerPixel)),
                                                   QString::asprintf("%d Hertz", static_cast<int>(expected.frequency))}));
        // An assertion, not an expectation: a selection of -1 cast to size_t would index far past
        // the end of itemModes.
        ASSERT_GE(run.view.selected, 0);
        EXPECT_EQ(run.view.itemModes[static_cast<std::size_t>(run.view.selected)].backendId, c.suggestedId);
    }
}

TEST(ChangeResolutionDialog, AModeMetTwiceGivesTwoItemsAndTheFirstIsSelected)
{
    FakeDisplayModes fake = display8Bit72Hz({
        displayMode(1024, 768, 32, 60, 1),
        displayMode(1024, 768, 16, 60, 2),
        displayMode(1024, 768, 32, 60, 3),
    });
    const DialogRun run = runDialog(fake, [](QWidget* dialog) {
        clickOk(dialog);
    });

    EXPECT_EQ(run.view.items, QStringList({"1024 x 768, 16-bit  60 Hertz", "1024 x 768, 32-bit  60 Hertz",
                                           "1024 x 768, 32-bit  60 Hertz"}));
    EXPECT_EQ(idsOf(run.view.itemModes), (std::vector<std::uint64_t>{2, 1, 3})) << "equal texts keep their order";
    // Item 0 is the 16-bit mode, so item 1 is the first of the two equal texts. It must be record
    // 1, not 3, and the id check on the chosen mode confirms it.
    EXPECT_EQ(run.view.selected, 1);
    ASSERT_TRUE(run.chosen);
    EXPECT_EQ(run.chosen->backendId, 1u);
}

TEST(ChangeResolutionDialog, WithNoModeToOfferShowsZerosAndOkAppliesNothing)
{
    // The first mode has another size and the second only the current depth, so both are filtered
    // out.
    FakeDisplayModes fake = display8Bit72Hz({displayMode(800, 600, 32, 60, 1), displayMode(1024, 768, 8, 60, 2)});
    bool stillUpAfterOk = false;
    const DialogRun run = runDialog(fake, [&](QWidget* dialog) {
        clickOk(dialog);
        // A click on a disabled button does nothing, so accept is also called directly to check
        // that the dialog itself refuses it. Cancel must follow, or the modal run would never end.
        qobject_cast<QDialog*>(dialog)->accept();
        stillUpAfterOk = dialog->isVisible();
        clickCancel(dialog);
    });

    EXPECT_EQ(run.view.suggested, QStringList({"0 pixels", "0 pixels", "0-bit", "0 Hertz"}));
    EXPECT_TRUE(run.view.items.isEmpty());
    EXPECT_EQ(run.view.selected, -1);
    EXPECT_FALSE(run.view.okEnabled);
    EXPECT_EQ(run.view.focus, "2") << "the focus starts on Cancel when OK can do nothing";
    EXPECT_TRUE(stillUpAfterOk);
    EXPECT_EQ(run.result, QDialog::Rejected);
    EXPECT_FALSE(run.chosen);
}

TEST(ChangeResolutionDialog, OkTakesTheSelectedItemsRecordWhole)
{
    DisplayMode odd = displayMode(1024, 768, 24, 60, 7);
    odd.fields |= 0x1; // a mask bit the dialog knows nothing of
    FakeDisplayModes fake = display8Bit72Hz({displayMode(1024, 768, 32, 60, 1), odd, displayMode(1024, 768, 16, 60, 3)});
    const DialogRun run = runDialog(fake, [](QWidget* dialog) {
        // The items sort as 16, 24, 32, so this moves away from the suggested 32-bit mode, and OK
        // must follow the selection rather than the suggestion.
        modeList(dialog)->setCurrentIndex(1); // the 24-bit item
        clickOk(dialog);
    });

    EXPECT_EQ(run.result, QDialog::Accepted);
    ASSERT_TRUE(run.chosen);
    EXPECT_EQ(*run.chosen, odd);
}

TEST(ChangeResolutionDialog, FollowsTemplate140)
{
    FakeDisplayModes fake = display8Bit72Hz({displayMode(1024, 768, 32, 60, 1)});
    CChangeResolutionDialog dialog(fake);
    // Dialog units scale with the font, so the expected pixels are worked out from the dialog's
    // own font.
    const DialogUnits units(dialog.font());
    std::vector<QString> tabChain;
    DialogView view;
    bool okIsDefault = false;
    bool focusShown = false;
    ModalScript script({[&](QWidget* modal) {
        view = look(modal);
        // Asked while shown: a click on Cancel may move the default to it.
        okIsDefault = okButton(modal)->isDefault();
        focusShown = modal->testAttribute(Qt::WA_KeyboardFocusChange);
        QWidget* start = okButton(modal);
        QWidget* widget = start;
        // The focus chain is a ring that also holds widgets Tab skips, so only enabled, visible
        // tab stops are noted. The walk ends on coming back to OK; the limit of 20 names is a
        // second stop.
        do {
            if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisible())
                tabChain.push_back(widget->objectName());
            widget = widget->nextInFocusChain();
        } while (widget != start && tabChain.size() < 20);
        clickCancel(modal);
    }});
    dialog.DoModal();

    EXPECT_EQ(dialog.windowTitle(), "Lumora 2003");
    EXPECT_EQ(dialog.size(), units.size(247, 145));
    EXPECT_EQ(okButton(&dialog)->text(), "Change &Resolution");
    EXPECT_TRUE(okIsDefault);
    EXPECT_EQ(cancelButton(&dialog)->text(), "Cancel");
    EXPECT_EQ(view.focus, "1");
    EXPECT_TRUE(focusShown) << "the focus shows before the first Tab";
    EXPECT_EQ(tabChain, (std::vector<QString>{"1", "2", "1051"}));

    struct Placed {
        const char* id;
        QRect units;
    };
    // Each rectangle is x, y, width and height in dialog units. 1043 and 1046 are the first and
    // last of the four current-mode fields, 1047 and 1050 those of the suggestion.
    const Placed placed[] = {
        {"1", {99, 124, 83, 14}},    {"2", {190, 124, 50, 14}},   {"1052", {34, 7, 206, 21}},
        {"1043", {76, 44, 46, 8}},   {"1046", {76, 77, 46, 8}},   {"1047", {184, 44, 46, 8}},
        {"1050", {184, 77, 46, 8}},
    };
    for (const Placed& p : placed) {
        const QWidget* control = dialog.findChild<QWidget*>(QString::fromLatin1(p.id));
        ASSERT_NE(control, nullptr) << p.id;
        EXPECT_EQ(control->geometry(), units.rect(p.units.x(), p.units.y(), p.units.width(), p.units.height())) << p.id;
    }
    const QRect list = modeList(&dialog)->geometry();
    // Only the corner and the width of the list are compared; its height of 142 units plays no
    // part in the result.
    EXPECT_EQ(list.topLeft(), units.rect(95, 104, 145, 142).topLeft());
    EXPECT_EQ(list.width(), units.x(145));

    QStringList groups;
    for (const QGroupBox* group : dialog.findChildren<QGroupBox*>())
        groups << group->title();
    EXPECT_EQ(groups, QStringList({"Current Resolution", "Suggested Resolution"}));

    bool hasIcon = false;
    // One label with a pixmap of this size is enough; what the picture shows is not compared.
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        hasIcon = hasIcon || (!label->pixmap().isNull() && label->pixmap().size() == QSize(32, 32));
    EXPECT_TRUE(hasIcon) << "icon 141 at 32 by 32";
}

} // namespace
