// Panel controller on the simulated desktop: window configuration, size and placement on show,
// screen choice, appearance, the pointer record behind the hover rule, animated and immediate
// selection, and the window's contents following the model.
#include "panel/PanelController.h"

#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimPanelWindow.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trevlin {
namespace {

using HopMotion::SelectionKind;
using Kind = SceneColor::Kind;

// Primary: 1000 × 900 with a 25-point menu bar and a 70-point Dock, so its visible frame is
// 1000 × 805 from y = 70. A second display to the right.
sim::SimOptions twoDisplays() {
    // Each display lists a name, its full frame and its visible frame. Side's visible frame is
    // 1600 × 975 from x = 1000, so its centre is x = 1800, y = 487.5.
    sim::SimOptions options;
    options.displays = {
        {"Main", Rect{{0, 0}, {1000, 900}}, Rect{{0, 70}, {1000, 805}}, {1}, 1},
        {"Side", Rect{{1000, 0}, {1600, 1000}}, Rect{{1000, 0}, {1600, 975}}, {2}, 2},
    };
    return options;
}

// `appID` is built from `app` before `app` is moved into `appName`; reversing the two lines would
// read a moved-from string.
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

// Window ids start at 100 and pids at 500, so every item differs from the others.
std::vector<SwitcherItem> windows(int count) {
    std::vector<SwitcherItem> items;
    for (int i = 0; i < count; ++i)
        items.push_back(windowItem(static_cast<std::uint32_t>(100 + i), 500 + i,
                                   "App " + std::to_string(i), "Window " + std::to_string(i)));
    return items;
}

// `panel` is built after `desktop` and `window` because members are initialised in declaration
// order and it takes both.
class PanelControllerTest : public ::testing::Test {
protected:
    PanelControllerTest()
        : desktop(twoDisplays()),
          panel(std::make_unique<PanelController>(desktop.platform(), window)) {
        settings.panelScreen = PanelScreen::primary;
    }

    PanelModel& model() { return panel->model(); }

    sim::SimDesktop desktop;
    sim::SimPanelWindow window;
    std::unique_ptr<PanelController> panel;
    Settings settings;
};

// Configuration happens in the constructor, before any `show`, and leaves the window hidden with
// an empty content rect.
TEST_F(PanelControllerTest, ConfiguresTheWindowOnceAsANonActivatingPanel) {
    ASSERT_TRUE(window.configuration());
    EXPECT_EQ(window.configureCount(), 1u);
    const PanelWindowConfiguration& c = *window.configuration();
    EXPECT_EQ(c.styleMask, 128u);
    EXPECT_EQ(c.level, 101);
    EXPECT_EQ(c.collectionBehavior, 265u);
    EXPECT_FALSE(c.opaque);
    EXPECT_TRUE(c.hasShadow);
    EXPECT_FALSE(c.hidesOnDeactivate);
    EXPECT_EQ(c.material, 13);
    EXPECT_EQ(c.cornerRadius, 12);
    EXPECT_EQ(c.contentRect, Rect{});
    EXPECT_FALSE(window.visible());
}

// Traced: a 620-wide panel on the 1000-wide frame sits at x = (1000 − 620) / 2 = 190. Without a
// search field, height 166 is centred on 472.5, so y = 472.5 − 83. With a search field, the top
// edge stays 64.4 below the visible top (875), so y = 875 − 64.4 − height whatever the height. A
// width of 1200 comes out as 960 at x = 20, and 40 rows are capped at 684.25.
TEST_F(PanelControllerTest, ShowSizesAndPlacesTheWindow) {
    struct Case {
        const char* name;
        TextSize size;
        int rows;
        bool lead;
        bool field;
        double panelWidth;
        Rect frame;
    };
    // Visible frame: x 0 … 1000, y 70 … 875 (805 high, middle 472.5).
    const Case cases[] = {
        {"five rows, centred",
         TextSize::medium,
         5,
         false,
         false,
         620,
         {{190, 472.5 - 83}, {620, 166}}},
        {"empty search, fixed top",
         TextSize::medium,
         0,
         false,
         true,
         620,
         {{190, 875 - 64.4 - 117}, {620, 117}}},
        {"fast search, large",
         TextSize::large,
         7,
         true,
         true,
         620,
         {{190, 875 - 64.4 - 445}, {620, 445}}},
        {"long list, capped",
         TextSize::medium,
         40,
         false,
         false,
         620,
         {{190, 472.5 - 342.125}, {620, 684.25}}},
        {"wide setting", TextSize::small, 2, false, false, 1200, {{20, 472.5 - 34}, {960, 68}}},
        {"one row with a lead title",
         TextSize::small,
         1,
         true,
         false,
         400,
         {{300, 472.5 - 34}, {400, 68}}},
    };
    // The same settings and panel serve every case, so after the first case each `show` re-lays
    // out a window that is already visible.
    for (const auto& c : cases) {
        settings.textSize = c.size;
        settings.panelWidth = c.panelWidth;
        model().setItems(windows(c.rows));
        model().setLeadTitle(c.lead ? std::optional<std::string>("Recommended") : std::nullopt);
        model().setShowsSearchField(c.field);
        panel->show(settings);

        const Rect f = window.currentFrame();
        EXPECT_NEAR(f.minX(), c.frame.minX(), 1e-9) << c.name;
        EXPECT_NEAR(f.minY(), c.frame.minY(), 1e-9) << c.name;
        EXPECT_NEAR(f.size.width, c.frame.size.width, 1e-9) << c.name;
        EXPECT_NEAR(f.size.height, c.frame.size.height, 1e-9) << c.name;
        EXPECT_TRUE(window.visible()) << c.name;
        // The scene matches the frame's size and has one row per item.
        EXPECT_EQ(window.scene().size, f.size) << c.name;
        EXPECT_EQ(window.scene().rows.size(), static_cast<std::size_t>(c.rows)) << c.name;
        EXPECT_EQ(model().textSize(), c.size) << c.name;
    }
}

TEST_F(PanelControllerTest, ShowsOnThePrimaryOrTheActiveScreen) {
    model().setItems(windows(3));
    sim::WindowOptions onSide;
    onSide.display = 1;
    auto side = desktop.launch("Maps").window("Berlin", onSide);
    side.focus();
    ASSERT_TRUE(desktop.keyWindow());

    settings.panelScreen = PanelScreen::primary;
    panel->show(settings);
    // For a 620-wide panel, minX + 310 is its centre: 500 on Main, 1800 on Side. Three rows are
    // 106 high, so minY + 53 is the vertical centre, 487.5 on Side.
    EXPECT_NEAR(window.currentFrame().minX() + 310, 500, 1e-9);

    settings.panelScreen = PanelScreen::active;
    panel->show(settings);
    EXPECT_NEAR(window.currentFrame().minX() + 310, 1800, 1e-9);
    EXPECT_NEAR(window.currentFrame().minY() + 53, 487.5, 1e-9);

    // No key window anywhere: the first screen.
    side.app().hide();
    ASSERT_FALSE(desktop.keyWindow());
    panel->show(settings);
    EXPECT_NEAR(window.currentFrame().minX() + 310, 500, 1e-9);
}

// With no screens, `show` neither orders the window front nor builds a scene, and the pointer is
// not recorded. Settings such as `hoverSelects` are still taken.
TEST(PanelControllerScreens, WithoutAScreenNothingIsShown) {
    struct NoScreens final : Screens {
        std::vector<Screen> screens() override { return {}; }
        std::optional<Screen> mainScreen() override { return std::nullopt; }
    } noScreens;
    sim::SimDesktop desktop;
    sim::SimPanelWindow window;
    PanelController panel(window, desktop.mainQueue(), desktop.workspace(), noScreens,
                          desktop.pointer());
    panel.model().setItems(windows(3));
    desktop.movePointer({300, 300});

    for (PanelScreen screen : {PanelScreen::active, PanelScreen::primary}) {
        Settings settings;
        settings.panelScreen = screen;
        settings.hoverSelects = false;
        panel.show(settings);
        EXPECT_FALSE(window.visible());
        EXPECT_EQ(window.orderFrontCount(), 0u);
        EXPECT_EQ(window.sceneCount(), 0u);
        EXPECT_EQ(panel.mouseWhenShown(), (Point{0, 0}));
        EXPECT_FALSE(panel.hoverSelects()); // the settings part is still applied
    }
    // The keyboard still works: selection changes go straight to the model.
    panel.select(2, SelectionKind::slide);
    EXPECT_EQ(panel.model().selection(), 2);
    EXPECT_FALSE(panel.model().selectionMove());
}

TEST_F(PanelControllerTest, ThemeSetsTheWindowsAppearance) {
    model().setItems(windows(1));
    struct Case {
        Theme theme;
        std::optional<PanelAppearance> appearance;
    };
    // Automatic theme gives no appearance, so the window follows the system.
    for (const Case& c : {Case{Theme::dark, PanelAppearance::vibrantDark},
                          Case{Theme::light, PanelAppearance::vibrantLight},
                          Case{Theme::automatic, std::nullopt}}) {
        settings.theme = c.theme;
        panel->show(settings);
        EXPECT_EQ(window.appearance(), c.appearance) << rawValue(c.theme);
    }
}

TEST_F(PanelControllerTest, HighlightColoursFollowTheSystemInAutoTheme) {
    // The query "ma" highlights both titles. With row 0 selected, its highlight stays `deep` in
    // every scheme; only the unselected row turns `deepOnDark` on dark.
    model().setItems({windowItem(1, 1, "Maps", "Maps"), windowItem(2, 2, "Mail", "Mail")});
    model().setSelection(0);
    model().setQuery("ma");
    settings.theme = Theme::automatic;
    window.setSystemColorScheme(ColorScheme::dark);
    panel->show(settings);

    const auto colours = [&] {
        const auto& rows = window.scene().rows;
        return std::pair{rows.at(0).title.highlight->color.kind,
                         rows.at(1).title.highlight->color.kind};
    };
    EXPECT_EQ(window.scene().colorScheme, ColorScheme::dark);
    EXPECT_EQ(colours(), std::pair(Kind::deep, Kind::deepOnDark));

    // The system turns light while the panel is up: the contents are redrawn.
    window.setSystemColorScheme(ColorScheme::light);
    EXPECT_EQ(colours(), std::pair(Kind::deep, Kind::deep));

    // A theme of its own wins over the system.
    settings.theme = Theme::dark;
    panel->show(settings);
    EXPECT_EQ(colours(), std::pair(Kind::deep, Kind::deepOnDark));
}

TEST_F(PanelControllerTest, ThePointerIsRecordedOnlyWhenThePanelAppears) {
    model().setItems(windows(4));
    desktop.movePointer({120, 340});
    panel->show(settings);
    EXPECT_EQ(panel->mouseWhenShown(), (Point{120, 340}));

    desktop.movePointer({500, 500});
    // `mouseWhenShown` is taken only when the panel goes from hidden to shown; a `show` while
    // visible keeps the old point.
    panel->show(settings); // already visible: a re-layout, not an appearance
    EXPECT_EQ(panel->mouseWhenShown(), (Point{120, 340}));

    panel->orderOut();
    EXPECT_FALSE(panel->isVisible());
    panel->show(settings);
    EXPECT_EQ(panel->mouseWhenShown(), (Point{500, 500}));
}

TEST_F(PanelControllerTest, HoverUnderARestingPointerDoesNotSelect) {
    // The switcher controller's hover rule, written against the data the panel keeps.
    model().onHover = [this](int index) {
        if (panel->hoverSelects() && desktop.pointer().location() != panel->mouseWhenShown())
            panel->select(index, SelectionKind::slide);
    };
    std::vector<int> clicks;
    model().onClick = [&](int index) { clicks.push_back(index); };
    model().setItems(windows(4));
    model().setSelection(1);

    EXPECT_FALSE(window.hover(3)); // nothing is shown yet
    desktop.movePointer({400, 500});
    panel->show(settings);

    EXPECT_TRUE(window.hover(3));
    EXPECT_EQ(model().selection(), 1);

    desktop.movePointer({400, 470});
    EXPECT_TRUE(window.hover(3));
    EXPECT_EQ(model().selection(), 3);
    EXPECT_TRUE(model().selectionMove());

    // Turning `hoverSelects` off through `show` stops hover selection even though the pointer has
    // moved.
    settings.hoverSelects = false;
    panel->show(settings);
    window.hover(0);
    EXPECT_EQ(model().selection(), 3);

    EXPECT_TRUE(window.click(2));
    // A click on a row past the end returns false and never reaches `onClick`.
    EXPECT_FALSE(window.click(9));
    EXPECT_EQ(clicks, std::vector<int>{2});
}

// Before `show`, `select` jumps with no move. Once visible, a move runs for about 0.12 s: mid-run
// the pill lies between its start and up to 4% past 120, and after 0.121 s it settles at 120 with
// no animation flag.
TEST_F(PanelControllerTest, SelectAnimatesOnlyWhileVisible) {
    model().setItems(windows(6));
    panel->select(2, SelectionKind::slide);
    EXPECT_EQ(model().selection(), 2);
    EXPECT_FALSE(model().selectionMove());

    panel->show(settings);
    panel->select(4, SelectionKind::keyRepeat);
    EXPECT_EQ(model().selection(), 4);
    ASSERT_TRUE(model().selectionMove());
    EXPECT_EQ(model().selectionMove()->kind, SelectionKind::keyRepeat);
    EXPECT_TRUE(window.scene().selectionAnimating);

    // The window asks for the highlight frame by frame while the move runs.
    const auto mid = window.selectionAt(desktop.now() + 0.06);
    ASSERT_TRUE(mid);
    EXPECT_GT(mid->pill.minY(), 60);
    EXPECT_LT(mid->pill.minY(), 120 * 1.04);

    desktop.advance(0.121);
    EXPECT_FALSE(model().selectionMove());
    EXPECT_FALSE(window.scene().selectionAnimating);
    EXPECT_EQ(window.scene().selection->pill.minY(), 120);
}

// While visible, each model change builds a new scene; the highlight {0, 3} covers "Win" in
// "Window 0".
TEST_F(PanelControllerTest, TheWindowFollowsTheModelWhileVisible) {
    model().setItems(windows(3));
    panel->show(settings);
    const std::size_t shown = window.sceneCount();

    model().setShowsSearchField(true);
    model().setQuery("win");
    EXPECT_GT(window.sceneCount(), shown);
    ASSERT_TRUE(window.scene().field);
    EXPECT_EQ(window.scene().field->text.text, "win");
    EXPECT_EQ(window.scene().rows.at(0).title.highlight, (TextHighlight{0, 3, {Kind::deep}}));

    // Hidden, it is not laid out until it is shown again.
    panel->orderOut();
    const std::size_t hidden = window.sceneCount();
    model().setItems({});
    model().setQuery("zzz");
    EXPECT_EQ(window.sceneCount(), hidden);
    panel->show(settings);
    ASSERT_TRUE(window.scene().emptyText);
    EXPECT_EQ(window.scene().emptyText->text, "No matching windows");
    EXPECT_EQ(window.scene().field->text.text, "zzz");
}

// Rows are 30 high with 8 points of padding at each end, so row 30 spans 908 … 938.
TEST_F(PanelControllerTest, TheSelectedRowIsScrolledIntoView) {
    model().setItems(windows(40));
    panel->show(settings); // 684.25 high: about 22 rows fit
    EXPECT_EQ(window.scene().scrollOffset, 0);

    model().setSelection(30);
    // Row 30 spans 908 … 938 in the scroll content; the least scroll shows its bottom edge.
    EXPECT_NEAR(window.scene().scrollOffset, 938 - 684.25, 1e-9);
    model().setSelection(25); // already in view: no movement
    EXPECT_NEAR(window.scene().scrollOffset, 938 - 684.25, 1e-9);
    model().setSelection(0);
    EXPECT_NEAR(window.scene().scrollOffset, 8, 1e-9);

    // A shorter list never leaves the view scrolled past its end.
    model().setSelection(39);
    model().setItems(windows(30));
    EXPECT_NEAR(window.scene().scrollOffset, 30 * 30 + 16 - 684.25, 1e-9);
}

// After the controller is destroyed, the window still takes the hover but has no controller to
// answer `selectionAt`, so it returns nothing.
TEST_F(PanelControllerTest, TheWindowLetsGoOfAControllerThatIsGone) {
    model().setItems(windows(2));
    panel->show(settings);
    panel.reset();
    EXPECT_TRUE(window.hover(1));
    EXPECT_FALSE(window.selectionAt(desktop.now()));
}

} // namespace
} // namespace trevlin
