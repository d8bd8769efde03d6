// The status item on screen: its menu (order, separators, shortcuts in the desktop's convention,
// the warning item and the pause check mark following the model, actions sent back), the glyph's
// hop and warning variant, and a session without a tray host.
#include "UiApplication.h"
#include "platform/sim/SimDesktop.h"
#include "shell/StatusItem.h"
#include "ui/GlyphDrawing.h"
#include "ui/MenuBarGlyph.h"
#include "ui/QtShell.h"
#include "ui/QtStatusItem.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace trevlin::ui {
namespace {

using Kind = MenuBarGlyph::Image::Kind;

// Members are destroyed in reverse order, so qtItem goes first, before the model and the simulated
// desktop it was built over.
class StatusItemTest : public ::testing::Test {
protected:
    StatusItemTest() {
        testing::uiApplication();
        // Menu choices are recorded in `performed` rather than carried out, so tests see exactly
        // which action each item sends.
        qtItem = std::make_unique<QtStatusItem>(model, desktop.mainQueue(), desktop.workspace(),
                                                desktop.log(),
                                                [this](MenuAction a) { performed.push_back(a); },
                                                noTrayLogged);
    }

    /// The menu as a person sees it: titles of visible items, "-" for a separator, the shortcut
    /// after a tab, "[x]" before a checked item.
    std::vector<std::string> visibleMenu() {
        std::vector<std::string> lines;
        for (QAction* action : qtItem->menu().actions()) {
            // Hidden items, such as the warning and its separator with no warning set, are left
            // out of the listing.
            if (!action->isVisible()) continue;
            if (action->isSeparator()) {
                lines.push_back("-");
                continue;
            }
            std::string line = action->isChecked() ? "[x] " : "";
            line += action->text().toStdString();
            if (!action->shortcut().isEmpty())
                line += "\t" + action->shortcut().toString(QKeySequence::PortableText).toStdString();
            lines.push_back(line);
        }
        return lines;
    }

    sim::SimDesktop desktop;
    StatusItem model;
    std::vector<MenuAction> performed;
    bool noTrayLogged = false;
    std::unique_ptr<QtStatusItem> qtItem;
};

TEST_F(StatusItemTest, TheMenuListsItsItemsInOrderWithCtrlShortcuts) {
    EXPECT_EQ(visibleMenu(), (std::vector<std::string>{
                                 "About Trevlin\u2026",
                                 "Check for Updates\u2026",
                                 "Report an Issue\u2026",
                                 "-",
                                 "Preferences\u2026\tCtrl+,",
                                 "Pause Keyboard Shortcuts",
                                 "-",
                                 "Quit Trevlin\tCtrl+Q",
                             }));
    // The tray icon must use this very menu as its context menu.
    EXPECT_EQ(qtItem->trayIcon().contextMenu(), &qtItem->menu());
}

TEST_F(StatusItemTest, TheWarningAndThePauseCheckMarkFollowTheModel) {
    // A warning adds its item between two separators, which brings the listing from eight lines to
    // ten.
    model.setWarning("Keyboard shortcuts are not working\u2026");
    model.setPaused(true);
    EXPECT_EQ(visibleMenu(), (std::vector<std::string>{
                                 "About Trevlin\u2026",
                                 "Check for Updates\u2026",
                                 "Report an Issue\u2026",
                                 "-",
                                 "Keyboard shortcuts are not working\u2026",
                                 "-",
                                 "Preferences\u2026\tCtrl+,",
                                 "[x] Pause Keyboard Shortcuts",
                                 "-",
                                 "Quit Trevlin\tCtrl+Q",
                             }));
    model.setWarning(std::nullopt);
    model.setPaused(false);
    // Clearing the warning hides its item and the extra separator again.
    EXPECT_EQ(visibleMenu().size(), 8u);
    EXPECT_FALSE(qtItem->action(StatusItem::pauseIndex)->isChecked());
}

TEST_F(StatusItemTest, ChoosingAnItemSendsItsActionAndTheModelKeepsTheCheckMark) {
    // The warning's index is triggered directly even though it is hidden with no warning set.
    for (std::size_t index : {StatusItem::aboutIndex, StatusItem::checkForUpdatesIndex,
                              StatusItem::reportIssueIndex, StatusItem::warningIndex,
                              StatusItem::preferencesIndex, StatusItem::pauseIndex,
                              StatusItem::quitIndex})
        qtItem->action(index)->trigger();
    // The warning item sends showPreferences, the same action as the Preferences item.
    EXPECT_EQ(performed, (std::vector<MenuAction>{
                             MenuAction::showAbout, MenuAction::checkForUpdates,
                             MenuAction::showReportIssue, MenuAction::showPreferences,
                             MenuAction::showPreferences, MenuAction::togglePause,
                             MenuAction::terminate}));
    // Triggering asked for the toggle; the mark shows only what the model says.
    EXPECT_FALSE(qtItem->action(StatusItem::pauseIndex)->isChecked());
}

TEST_F(StatusItemTest, TheAlertShowsTheWarningIconAndToolTipAndStopsHops) {
    // A new item starts with the idle glyph and no tooltip.
    EXPECT_EQ(qtItem->glyph().shown().kind, Kind::idle);
    EXPECT_TRUE(qtItem->trayIcon().toolTip().isEmpty());
    // A tap-problem alert switches the glyph to its warning variant, uses the text as both
    // description and tooltip, and turns off the hop after a switch.
    model.setAlert(MenuBarAlert::tapProblem, "Keyboard shortcuts are off");
    EXPECT_EQ(qtItem->glyph().shown().kind, Kind::warning);
    EXPECT_EQ(qtItem->glyph().shown().description, "Keyboard shortcuts are off");
    EXPECT_EQ(qtItem->trayIcon().toolTip().toStdString(), "Keyboard shortcuts are off");
    EXPECT_FALSE(model.hopAfterSwitch());
    EXPECT_FALSE(qtItem->glyph().isHopping());

    // Going back to normal with no text brings the hop back and empties the tooltip.
    model.setAlert(MenuBarAlert::normal, std::nullopt);
    EXPECT_TRUE(model.hopAfterSwitch());
    EXPECT_TRUE(qtItem->glyph().isHopping());
    EXPECT_TRUE(qtItem->trayIcon().toolTip().isEmpty());
}

TEST(StatusItemWithoutTray, TheProgramSaysSoOnceHoweverOftenTheItemIsInstalled) {
    testing::uiApplication();
    // Runs only where no tray host exists, since the message under test is about a missing tray.
    if (QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "a tray host is present";
    sim::SimDesktop desktop;
    QtApplicationUi ui({desktop.mainQueue(), desktop.workspace(), desktop.log()}, false);
    // Three install and remove rounds test that the no-tray message is not repeated each time.
    for (int i = 0; i < 3; ++i) {
        StatusItem model;
        ui.installStatusItem(model);
        ASSERT_NE(ui.statusItem(), nullptr);
        EXPECT_FALSE(ui.statusItem()->isShownInTray());
        ui.removeStatusItem();
    }
    const auto& lines = desktop.logLines();
    // The log must hold the no-tray message exactly once over all three rounds.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(QtStatusItem::noTrayMessage)), 1);
}

// --- The glyph's motion -----------------------------------------------------------------------

class MenuBarGlyphTest : public ::testing::Test {
protected:
    MenuBarGlyphTest() {
        // Every image the glyph shows is kept in `shown`, so tests can read the sequence of
        // frames.
        glyph = MenuBarGlyph::create(desktop.mainQueue(), desktop.workspace(),
                                     [this](const MenuBarGlyph::Image& i) { shown.push_back(i); });
    }
    std::vector<Kind> kinds() const {
        std::vector<Kind> k;
        for (const auto& i : shown)
            k.push_back(i.kind);
        return k;
    }
    sim::SimDesktop desktop;
    std::vector<MenuBarGlyph::Image> shown;
    std::shared_ptr<MenuBarGlyph> glyph;
};

TEST_F(MenuBarGlyphTest, AHopDrawsFramesSidewaysThenRestsAndTheNextGoesTheOtherWay) {
    // Creating the glyph shows the idle image once.
    ASSERT_EQ(kinds(), std::vector<Kind>{Kind::idle});
    glyph->hopAfterSwitch();
    desktop.advance(0.112); // the apex
    ASSERT_EQ(shown.back().kind, Kind::drawn);
    // The first hop leans to the right, more than 5 past the rest position.
    EXPECT_GT(shown.back().pose.ballX, HopMotion::Glyph::restX + 5); // to the right
    // By 0.312 in total the hop has ended and the glyph is back to idle.
    desktop.advance(0.2);
    EXPECT_FALSE(glyph->isHopping());
    EXPECT_EQ(shown.back().kind, Kind::idle);
    EXPECT_GT(shown.size(), 10u) << "frames at 60 per second";

    // The second hop goes to the left of rest at the same time into the hop.
    glyph->hopAfterSwitch();
    desktop.advance(0.112);
    EXPECT_LT(shown.back().pose.ballX, HopMotion::Glyph::restX - 5); // to the left
}

TEST_F(MenuBarGlyphTest, AnAlertDuringAHopStopsItAndShowsTheWarningAtOnce) {
    glyph->hopAfterSwitch();
    // The alert comes 0.05 into the hop, before its apex.
    desktop.advance(0.05);
    glyph->setAlert(MenuBarAlert::tapProblem, "off");
    EXPECT_FALSE(glyph->isHopping());
    EXPECT_EQ(shown.back().kind, Kind::warning);
    const std::size_t count = shown.size();
    desktop.advance(0.5);
    // Once stopped, no frames are drawn for the next half second.
    EXPECT_EQ(shown.size(), count) << "frames after the hop was stopped";
    glyph->hopAfterSwitch();
    // While the alert stands, a new hop does not start at all.
    EXPECT_FALSE(glyph->isHopping());
}

TEST_F(MenuBarGlyphTest, WithReducedMotionAHopOnlyFadesTheMark) {
    desktop.setReduceMotion(true);
    glyph->hopAfterSwitch();
    // With reduced motion, at 0.06 the mark is faded, not drawn in motion.
    desktop.advance(0.06);
    ASSERT_EQ(shown.back().kind, Kind::faded);
    // At 0.16 in total the fade is over and the idle mark is back.
    desktop.advance(0.1);
    EXPECT_EQ(shown.back().kind, Kind::idle);
    double lowest = 1;
    for (const auto& image : shown) {
        EXPECT_NE(image.kind, Kind::drawn);
        lowest = std::min(lowest, image.pose.opacity);
    }
    // Down to half at the middle of the 120 ms, sampled at 60 frames a second.
    EXPECT_NEAR(lowest, 0.5, 0.1);
}

TEST(GlyphDrawing, TheIdleMarkHasTwoPadsAnArcAndABallWhereTheGeometrySays) {
    testing::uiApplication();
    // The idle pose drawn at 64 pixels in black; each check below reads the alpha of one pixel,
    // with the coordinates truncated.
    const QImage image =
        GlyphDrawing::image(HopMotion::glyphIdle, 64, GlyphColors::black(), false);
    auto alpha = [&](double x, double y) { return qAlpha(image.pixel(int(x), int(y))); };
    EXPECT_EQ(alpha(38.8, 15.4), 255);            // the ball's centre
    EXPECT_GT(alpha(12.5, 50), 100);              // the left pad, half opaque
    EXPECT_LT(alpha(12.5, 50), 160);
    EXPECT_EQ(alpha(51.5, 50), 255);              // the right pad
    EXPECT_EQ(alpha(32, 40), 0);                  // between the pads
    EXPECT_EQ(alpha(2, 2), 0);                    // the empty corner
    EXPECT_GT(alpha(13.5, 34), 100);              // the arc leaves the left pad upward
}

// The icons are drawn when a tray or window asks, at the size it asks for: each size shows what
// the drawing gives at that size, for every icon the program hands out.
TEST(BrandImages, EachIconDrawsItsImageAtTheSizeAskedFor) {
    testing::uiApplication();
    // This pose matches fadedStatusIcon(0.5), so both draw the same image.
    HopMotion::GlyphFrame faded = HopMotion::glyphIdle;
    faded.opacity = 0.5;
    // Gives back, for one pose, a function that draws the expected image at any requested size.
    const auto glyph = [](const HopMotion::GlyphFrame& pose, bool warning) {
        return [pose, warning](int pixels) {
            return GlyphDrawing::image(pose, pixels, GlyphColors::brand(), warning);
        };
    };
    struct Case {
        const char* name;
        QIcon icon;
        std::function<QImage(int)> expected;
        std::vector<int> sizes;
    };
    const std::vector<int> statusSizes{16, 22, 24, 32, 44, 48, 64};
    for (const Case& c : {Case{"idle", BrandImages::statusIcon(), glyph(HopMotion::glyphIdle, false),
                               statusSizes},
                          Case{"warning", BrandImages::warningStatusIcon(),
                               glyph(HopMotion::glyphIdle, true), statusSizes},
                          Case{"faded", BrandImages::fadedStatusIcon(0.5), glyph(faded, false),
                               statusSizes},
                          Case{"application", BrandImages::appIconSet(), &BrandImages::appIcon,
                               {16, 32, 48, 64, 128, 256}}}) {
        SCOPED_TRACE(c.name);
        QList<QSize> sizes;
        for (int size : c.sizes) sizes.append(QSize(size, size));
        // The listed sizes must match exactly and in the same order.
        EXPECT_EQ(c.icon.availableSizes(), sizes);
        for (int size : {16, 22, 48}) {
            // 22 is not among the application icon's sizes, so the check also covers a size drawn
            // on request; converting the format lets the images compare equal.
            const QImage drawn = c.icon.pixmap(QSize(size, size)).toImage().convertToFormat(
                QImage::Format_ARGB32_Premultiplied);
            EXPECT_EQ(drawn, c.expected(size)) << size;
        }
    }
    // The warning variant must differ from the idle mark at the size a tray usually asks for.
    EXPECT_NE(BrandImages::statusIcon().pixmap(22).toImage(),
              BrandImages::warningStatusIcon().pixmap(22).toImage());
}

} // namespace
} // namespace trevlin::ui
