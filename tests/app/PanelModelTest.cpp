// Panel model: row geometry, the selection rule, animated selection moves in virtual time, and
// change notifications.
#include "panel/PanelModel.h"

#include "platform/sim/SimDesktop.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trevlin {
namespace {

using HopMotion::SelectionKind;
using Property = PanelModel::Property;

// Builds one window entry. The app ID is the app name with "id." in front, so tests can predict
// it. number is left empty unless given.
SwitcherItem windowItem(std::uint32_t window, std::int32_t pid, std::string app, std::string title,
                        std::optional<int> number = std::nullopt) {
    SwitcherItem::Fields f;
    f.windowID = window;
    f.pid = pid;
    f.appID = "id." + app;
    f.appName = std::move(app);
    f.title = std::move(title);
    f.number = number;
    return SwitcherItem(std::move(f));
}

// Makes count distinct entries. Entry i gets window 100 + i and pid 500 + i, so windows(8) covers
// windows 100 to 107 and no two entries share a window or process.
std::vector<SwitcherItem> windows(int count) {
    std::vector<SwitcherItem> items;
    for (int i = 0; i < count; ++i)
        items.push_back(windowItem(static_cast<std::uint32_t>(100 + i), 500 + i,
                                   "App " + std::to_string(i), "Window " + std::to_string(i)));
    return items;
}

// Each test starts with eight rows, 0 to 7. Every Property the model reports is appended to
// changes in the order it arrives.
class PanelModelTest : public ::testing::Test {
protected:
    // The model schedules on the simulated desktop's main queue. End-of-move checks therefore run
    // only when desktop.advance moves virtual time forward.
    PanelModelTest() : model(PanelModel::create(desktop.mainQueue(), desktop.workspace())) {
        model->setItems(windows(8));
        // At each selection notice the observer also samples isMovingSelection. This shows what
        // that flag reads while the selection change is being announced.
        subscription = model->observe([this](const Property& p) {
            changes.push_back(p);
            if (p == Property::selection)
                movingDuringSelection.push_back(model->isMovingSelection());
        });
    }

    Seconds now() const { return desktop.now(); }

    sim::SimDesktop desktop;
    std::shared_ptr<PanelModel> model;
    std::vector<Property> changes;
    std::vector<bool> movingDuringSelection;
    // The observer captures this and dereferences model. The subscription must be cancelled before
    // model is reset, as the teardown test does.
    Subscription subscription;
};

// With medium text, rows and headings are 30 points each. Without a lead title, row i starts at 30
// * i, so row 4 is at 120. A lead title adds a heading above row 0 and another above row 1. Row 0
// then starts at 30, row 1 at 30 + 30 + 30 = 90, and row 2 at 120.
TEST_F(PanelModelTest, RowTopCountsTheHeadingsOfALeadTitle) {
    struct Case {
        TextSize size;
        bool lead;
        int index;
        double top;
    };
    // Small text uses 26-point units: with a lead, row 2 is four units down, 104. Large text uses
    // 38: row 3 without a lead is 3 * 38 = 114, and row 1 with a lead is also three units down.
    const Case cases[] = {
        {TextSize::medium, false, 0, 0},   {TextSize::medium, false, 1, 30},
        {TextSize::medium, false, 4, 120}, {TextSize::medium, true, 0, 30},
        {TextSize::medium, true, 1, 90},   {TextSize::medium, true, 2, 120},
        {TextSize::small, true, 2, 104},   {TextSize::large, false, 3, 114},
        {TextSize::large, true, 1, 114},
    };
    // One model serves every case, so each case sets both the size and the lead title rather than
    // inheriting them.
    for (const auto& c : cases) {
        model->setTextSize(c.size);
        model->setLeadTitle(c.lead ? std::optional<std::string>("Recommended") : std::nullopt);
        EXPECT_DOUBLE_EQ(model->rowTop(c.index), c.top)
            << "size " << static_cast<int>(c.size) << " lead " << c.lead << " index " << c.index;
    }
}

// A move to the row already selected keeps the running record, start time included, and reports
// nothing. This holds even though the kind differs.
TEST_F(PanelModelTest, MovingToTheSelectedRowChangesNothing) {
    model->moveSelection(3, SelectionKind::slide);
    const auto move = model->selectionMove();
    ASSERT_TRUE(move);
    // Cleared so that only notices from the repeated move are counted.
    changes.clear();

    desktop.advance(0.05);
    model->moveSelection(3, SelectionKind::keyRepeat);
    EXPECT_EQ(model->selectionMove(), move);
    EXPECT_TRUE(changes.empty());
}

// Under reduced motion the selection changes at once and no SelectionMove is kept. pillTop already
// equals the target row's top, and only the selection notice fires.
TEST_F(PanelModelTest, ReducedMotionJumpsWithoutARecord) {
    desktop.setReduceMotion(true);
    model->moveSelection(5, SelectionKind::slide);
    EXPECT_EQ(model->selection(), 5);
    EXPECT_FALSE(model->selectionMove());
    EXPECT_DOUBLE_EQ(model->pillTop(now()), model->rowTop(5));
    EXPECT_EQ(changes, std::vector<Property>{Property::selection});

    // The setting is read at every move.
    desktop.setReduceMotion(false);
    model->moveSelection(1, SelectionKind::slide);
    EXPECT_TRUE(model->selectionMove());
}

// Moving from row 0 to row 3 is 90 points down. The record starts at the pill's current top, 0,
// with rowsMoved 3 and the virtual time of the call.
TEST_F(PanelModelTest, AMoveSlidesFromThePillToTheTargetAndEnds) {
    const Seconds start = now();
    model->moveSelection(3, SelectionKind::slide);

    ASSERT_TRUE(model->selectionMove());
    const SelectionMove& move = *model->selectionMove();
    EXPECT_DOUBLE_EQ(move.fromTop, 0);
    EXPECT_EQ(move.rowsMoved, 3);
    EXPECT_EQ(move.kind, SelectionKind::slide);
    EXPECT_DOUBLE_EQ(move.start, start);
    EXPECT_EQ(model->selection(), 3);
    // Selection is announced before selectionMove.
    EXPECT_EQ(changes, (std::vector<Property>{Property::selection, Property::selectionMove}));
    // The flag reads true inside the selection notice but false once moveSelection has returned. A
    // running move is therefore visible through selectionMove(), not isMovingSelection.
    EXPECT_EQ(movingDuringSelection, std::vector<bool>{true});
    EXPECT_FALSE(model->isMovingSelection());

    // Before or at the start time, pillTop stays at fromTop.
    EXPECT_NEAR(model->pillTop(start), 0, 1e-9);
    EXPECT_NEAR(model->pillTop(start - 1), 0, 1e-9);
    // At 130 ms, half of the 260 ms slide, the pill lies between the two tops. The bound of 90 *
    // 1.04 leaves room for up to 4% overshoot past the target.
    const double halfway = model->pillTop(start + 0.13);
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 90 * 1.04);
    // By 260 ms the pill has settled on row 3's top.
    EXPECT_NEAR(model->pillTop(start + 0.26), 90, 1e-6);

    // Three rows or more take the longest slide, 260 ms: the record is kept until then.
    desktop.advance(0.25);
    EXPECT_TRUE(model->selectionMove());
    // 0.25 + 0.011 = 0.261 s, just past the 260 ms end, so the scheduled check clears the record.
    desktop.advance(0.011);
    EXPECT_FALSE(model->selectionMove());
    EXPECT_DOUBLE_EQ(model->pillTop(now()), 90);
}

// A second move begun 50 ms into a one-row slide starts from wherever the pill is. Its duration is
// counted from its own start.
TEST_F(PanelModelTest, ASecondMoveStartsWhereThePillIsAndOutlivesTheFirstCheck) {
    const Seconds start = now();
    model->moveSelection(1, SelectionKind::slide); // 180 ms
    desktop.advance(0.05);
    const double midway = model->pillTop(now());
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 30);

    // The row count runs from the previous target, row 1, to row 2. That gives rowsMoved 1 and
    // another 180 ms, even though the pill is still above row 1.
    model->moveSelection(2, SelectionKind::slide); // from row 1's target: one row, 180 ms
    ASSERT_TRUE(model->selectionMove());
    const SelectionMove second = *model->selectionMove();
    EXPECT_DOUBLE_EQ(second.fromTop, midway);
    EXPECT_EQ(second.rowsMoved, 1);
    EXPECT_DOUBLE_EQ(second.start, start + 0.05);

    // The first move's check falls due 130 ms after the second began and finds another record.
    desktop.advance(0.131);
    // By now 181 ms have passed since the first start, so the first record's end has passed. The
    // second record, which runs until 50 + 180 = 230 ms, is left in place.
    EXPECT_EQ(model->selectionMove(), second);
    EXPECT_GT(model->pillTop(now()), midway);

    // 231 ms is past the second move's 230 ms end. The record is cleared and the pill rests on row
    // 2 at 60.
    desktop.advance(0.05);
    EXPECT_FALSE(model->selectionMove());
    EXPECT_DOUBLE_EQ(model->pillTop(now()), 60);
}

// Two moves with the same rows, kind and virtual start still get different ids, so the records
// compare unequal.
TEST_F(PanelModelTest, EqualMovesAreStillDistinctRecords) {
    model->moveSelection(1, SelectionKind::keyRepeat);
    const SelectionMove first = *model->selectionMove();
    // setSelection(0) ends the first record without animating, so the second move again runs from
    // row 0 to row 1.
    model->setSelection(0);
    model->moveSelection(1, SelectionKind::keyRepeat);
    const SelectionMove second = *model->selectionMove();
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(first, second);
}

// setSelection applies at once. The record is dropped and the pill sits on the new row, row 1 at
// 30, within the same call. It reports selection and then selectionMove.
TEST_F(PanelModelTest, AssigningTheSelectionStopsAMoveAtOnce) {
    model->moveSelection(4, SelectionKind::slide);
    desktop.advance(0.05);
    changes.clear();

    model->setSelection(1);
    EXPECT_FALSE(model->selectionMove());
    EXPECT_DOUBLE_EQ(model->pillTop(now()), 30);
    EXPECT_EQ(changes, (std::vector<Property>{Property::selection, Property::selectionMove}));

    // The old move's check finds nothing to clear and changes nothing.
    changes.clear();
    desktop.advance(1);
    EXPECT_TRUE(changes.empty());

    // Assigning the same index still drops a running move.
    model->moveSelection(3, SelectionKind::slide);
    changes.clear();
    model->setSelection(3);
    EXPECT_FALSE(model->selectionMove());
    EXPECT_EQ(changes, std::vector<Property>{Property::selectionMove});
}

// The lead title set mid-move moves row 2's top from 60 to 120. Sampled 0.1 + 0.121 = 0.221 s
// after the start, the pill ends at the new top, so the destination is read from the current
// rowTop and not fixed when the move began.
TEST_F(PanelModelTest, AChangedTargetBendsTheMove) {
    model->moveSelection(2, SelectionKind::slide);
    desktop.advance(0.1);
    model->setLeadTitle("Recommended");
    // Still animating toward the new top of row 2 (4 rows down, not 2).
    EXPECT_DOUBLE_EQ(model->pillTop(now() + 0.121), 120);
}

// From row 7 to row 0 in an eight-row list, rowsMoved is 7, the index difference. The move
// therefore takes the full 260 ms slide checked below.
TEST_F(PanelModelTest, WrappingCountsListDistance) {
    model->setSelection(7);
    model->moveSelection(0, SelectionKind::slide);
    EXPECT_EQ(model->selectionMove()->rowsMoved, 7);
    desktop.advance(0.25);
    EXPECT_TRUE(model->selectionMove());
    desktop.advance(0.011);
    EXPECT_FALSE(model->selectionMove());

    // A keyRepeat move over six rows is finished within 121 ms, far sooner than the 260 ms a slide
    // of that distance takes.
    model->moveSelection(6, SelectionKind::keyRepeat);
    desktop.advance(0.121);
    EXPECT_FALSE(model->selectionMove());
}

// The indices are 4e9 apart, more than an int32 can hold. rowsMoved still comes out positive.
TEST_F(PanelModelTest, ExtremeIndicesDoNotOverflow) {
    model->setSelection(-2'000'000'000);
    model->moveSelection(2'000'000'000, SelectionKind::slide);
    ASSERT_TRUE(model->selectionMove());
    EXPECT_GT(model->selectionMove()->rowsMoved, 0);
}

// The end check is still queued when the model is released. Advancing past it must not reach the
// freed model. The subscription is cancelled first because its observer dereferences model.
TEST_F(PanelModelTest, TheEndCheckDoesNothingOnceTheModelIsGone) {
    model->moveSelection(3, SelectionKind::slide);
    subscription.cancel();
    model.reset();
    EXPECT_NO_FATAL_FAILURE(desktop.advance(1));
}

// Setters report only real changes. The repeated query and labels are reported once each.
// setShowsSearchField(false) and setSearchPlaceholder(nullopt) report nothing, so those are the
// starting values. setItems with the same eight entries built in the fixture reports nothing
// either.
TEST_F(PanelModelTest, OnlyRealChangesAreReported) {
    model->setQuery("ma");
    model->setQuery("ma");
    model->setShowsSearchField(false);
    model->setLabels({{"app1", "ma"}});
    model->setLabels({{"app1", "ma"}});
    model->setSearchPlaceholder(std::nullopt);
    model->setSearchPlaceholder("Secure Input is on");
    model->setItems(windows(8));
    EXPECT_EQ(changes, (std::vector<Property>{Property::query, Property::labels,
                                              Property::searchPlaceholder}));
}

// Calling onClick and onHover before any handler is installed must not throw.
TEST_F(PanelModelTest, RowCallbacksDoNothingUntilInstalled) {
    EXPECT_NO_THROW(model->onClick(1));
    EXPECT_NO_THROW(model->onHover(1));
}

} // namespace
} // namespace trevlin
