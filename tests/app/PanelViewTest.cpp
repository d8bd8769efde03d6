// Panel contents: where typed text is highlighted and in which colour, the gutter text, the parts
// of a row, headings, the search field and the empty list, the selection highlight, and the icon
// cache.
#include "panel/PanelView.h"

#include "panel/AppIcons.h"
#include "panel/PanelModel.h"
#include "panel/RowView.h"
#include "panel/SelectionLayer.h"
#include "panel/TextMatch.h"
#include "platform/sim/SimDesktop.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trevlin {
namespace {

using Kind = SceneColor::Kind;

// The result is a byte range into the original UTF-8 text for the first match, with case and
// diacritics folded on both sides. The range grows to cover whole source characters, so a
// combining mark after the last matched letter is included.
TEST(PanelTextMatch, FindsTheFirstOccurrenceIgnoringCaseAndDiacritics) {
    struct Case {
        std::string text;
        std::string query;
        std::optional<ByteRange> range;
    };
    // Example: 日本語のメモ uses three bytes per character, so メモ, the fifth and sixth characters, spans
    // bytes 12 to 18. Queries that fold to nothing, such as an empty one or a lone mark, give no
    // range rather than an empty match.
    const Case cases[] = {
        {"Maps", "ma", ByteRange{0, 2}},
        {"Mail", "MA", ByteRange{0, 2}},
        {"Calendar", "ma", std::nullopt}, // what a fuzzy match finds is not coloured
        {"Mamma mia", "ma", ByteRange{0, 2}},
        {"Inbox — Mail", "mail", ByteRange{10, 14}},      // the dash is three bytes
        {"Café", "cafe", ByteRange{0, 5}},                // composed é is two bytes
        {"Cafe\xCC\x81", "caf\xC3\xA9", ByteRange{0, 6}}, // decomposed text, composed query
        {"Cafe\xCC\x81s", "e", ByteRange{3, 6}},          // the mark goes with its letter
        {"Résumé", "SUM", ByteRange{3, 6}},
        {"ÉCOLE", "école", ByteRange{0, 6}},
        {"Straße", "STRASSE", ByteRange{0, 7}},
        {"Maße", "s", ByteRange{2, 4}}, // ß folds to ss; a part of it covers all of it
        {"日本語のメモ", "メモ", ByteRange{12, 18}},
        {"\xFF"
         "ab",
         "ab", ByteRange{1, 3}}, // malformed bytes are skipped over safely
        {"ab", "\xFF", std::nullopt},
        {"Maps", "", std::nullopt},
        {"", "ma", std::nullopt},
        {"Maps", "\xCC\x81", std::nullopt}, // a lone mark folds to nothing
        {"Ma", "map", std::nullopt},
    };
    // The streamed text names the failing text and query pair.
    for (const auto& c : cases)
        EXPECT_EQ(findIgnoringCaseAndDiacritics(c.text, c.query), c.range)
            << "'" << c.text << "' / '" << c.query << "'";
}

// Each test lays out a fresh PanelView over the fixture's model. icons is built on the simulated
// workspace, so lookups resolve against that workspace's processes.
class PanelViewTest : public ::testing::Test {
protected:
    PanelViewTest()
        : model(PanelModel::create(desktop.mainQueue(), desktop.workspace())),
          icons(desktop.workspace()) {}

    // pid is set equal to the window number, so every entry here has its own process.
    static SwitcherItem item(std::uint32_t window, std::string app, std::string title,
                             std::optional<int> number = std::nullopt) {
        SwitcherItem::Fields f;
        f.windowID = window;
        f.pid = static_cast<std::int32_t>(window);
        f.appID = "id." + app;
        f.appName = std::move(app);
        f.title = std::move(title);
        f.number = number;
        return SwitcherItem(std::move(f));
    }

    // The defaults are light appearance and a 620 × 400 viewport. Rows in these tests come out 604
    // wide, 16 points narrower than the viewport.
    PanelScene layout(ColorScheme scheme = ColorScheme::light, Size size = {620, 400}) {
        // The context time is desktop.now(), so animated values are sampled at the current virtual
        // time.
        return PanelView(*model).layout(PanelViewContext{size, scheme, 0, desktop.now()}, icons);
    }

    sim::SimDesktop desktop;
    std::shared_ptr<PanelModel> model;
    AppIcons icons;
};

// Only a contiguous match is coloured. On the selected row the colour is deep in both appearances.
// Other rows use deepOnDark in dark and deep in light.
TEST_F(PanelViewTest, TypedTextIsColouredByRowAndAppearance) {
    model->setItems({item(1, "Maps", "Maps"), item(2, "Mail", "Inbox"), item(3, "Calendar", "")});
    model->setSelection(0);
    model->setQuery("ma");
    struct Case {
        ColorScheme scheme;
        Kind selected;
        Kind unselected;
    };
    for (const Case& c : {Case{ColorScheme::dark, Kind::deep, Kind::deepOnDark},
                          Case{ColorScheme::light, Kind::deep, Kind::deep}}) {
        const PanelScene scene = layout(c.scheme);
        ASSERT_EQ(scene.rows.size(), 3u);
        EXPECT_EQ(scene.rows[0].title.highlight, (TextHighlight{0, 2, {c.selected}}));
        EXPECT_EQ(scene.rows[0].appName.highlight, (TextHighlight{0, 2, {c.selected}}));
        EXPECT_EQ(scene.rows[1].appName.highlight, (TextHighlight{0, 2, {c.unselected}}));
        EXPECT_FALSE(scene.rows[1].title.highlight); // "Inbox" does not contain it
        // A windowless entry shows its app name as the title; "Calendar" matches only fuzzily.
        EXPECT_EQ(scene.rows[2].title.text, "Calendar");
        EXPECT_FALSE(scene.rows[2].title.highlight);
        EXPECT_FALSE(scene.rows[2].appName.highlight);
    }

    // An empty query colours nothing in any row.
    model->setQuery("");
    for (const auto& row : layout(ColorScheme::dark).rows) {
        EXPECT_FALSE(row.appName.highlight);
        EXPECT_FALSE(row.title.highlight);
    }
}

// A number shows only when numbers are on, the search field is off and no labels are set. Once any
// label exists the gutter shows labels only: in the fourth case Maps has no label, so its 3
// disappears too. Labels are keyed by app ID and still show with the field on.
TEST_F(PanelViewTest, GutterShowsNumbersInRecentSwitchersAndLabelsInSearch) {
    const SwitcherItem numbered = item(1, "Maps", "Maps", 3);
    const SwitcherItem plain = item(2, "Mail", "Inbox");
    struct Case {
        std::map<std::string, std::string> labels;
        bool field;
        bool numbers;
        std::string numberedGutter;
        std::string plainGutter;
    };
    const Case cases[] = {
        {{}, false, true, "3", ""},
        {{}, false, false, "", ""},
        {{}, true, true, "", ""}, // typing into a recent switcher hides the digits
        {{{"id.Mail", "in"}}, false, true, "", "in"},
        {{{"id.Mail", "in"}, {"id.Maps", "ma"}}, true, false, "ma", "in"},
    };
    for (const auto& c : cases) {
        model->setLabels(c.labels);
        model->setShowsSearchField(c.field);
        model->setShowsNumbers(c.numbers);
        // A fresh view for each case reads the model's current settings.
        const PanelView view(*model);
        EXPECT_EQ(view.gutter(numbered), c.numberedGutter);
        EXPECT_EQ(view.gutter(plain), c.plainGutter);
    }
}

TEST_F(PanelViewTest, ARowShowsItsPartsInOrder) {
    // Minimized windows, windows of hidden apps and windowless entries are all drawn at 0.55
    // opacity, as checked at the end.
    SwitcherItem minimized = item(2, "Notes", "Shopping");
    minimized.isMinimized = true;
    SwitcherItem hidden = item(3, "Music", "Library");
    hidden.isAppHidden = true;
    SwitcherItem::Fields books;
    books.pid = 4;
    books.appID = "id.Books";
    books.appName = "Books";
    // Built without a window ID, this entry gets the id "a4" instead of a "w" id, and its title
    // falls back to the app name.
    const SwitcherItem windowless(books);
    model->setItems({item(1, "Maps", "Berlin", 1), minimized, hidden, windowless});
    model->setShowsNumbers(true);
    model->setSelection(0);

    const PanelScene scene = layout(ColorScheme::light, {620, 400});
    ASSERT_EQ(scene.rows.size(), 4u);
    const SceneRow& row = scene.rows[0];
    EXPECT_EQ(row.id, "w1");
    EXPECT_TRUE(row.isSelected);
    // Row 0 spans the full 604-point width and one 30-point medium row height.
    EXPECT_EQ(row.frame, (Rect{{0, 0}, {604, 30}}));
    // Inset 8, dot slot 14, then 10 points between parts.
    EXPECT_EQ(row.gutter.text, "1");
    EXPECT_EQ(row.gutter.frame, (Rect{{32, 0}, {26, 30}}));
    // On the selected row the gutter is ink at 0.7. On unselected rows it is secondary, as row 1
    // shows below.
    EXPECT_EQ(row.gutter.color, (SceneColor{Kind::ink, 0.7}));
    EXPECT_EQ(row.appName.text, "Maps");
    // The gutter ends at 32 + 26 = 58, so the app name starts 10 points later, at 68.
    EXPECT_EQ(row.appName.frame.minX(), 68);
    EXPECT_NEAR(row.appName.frame.size.width, 148.8, 1e-9);
    EXPECT_EQ(row.appName.alignment, TextAlignment::trailing);
    EXPECT_EQ(row.appName.color, SceneColor{Kind::ink});
    // The icon follows the app name by 10, at 68 + 148.8 + 10 = 226.8. It is centred in the row:
    // (30 - 22) / 2 = 4.
    EXPECT_NEAR(row.iconFrame.minX(), 68 + 148.8 + 10, 1e-9);
    EXPECT_EQ(row.iconFrame.minY(), 4);
    EXPECT_EQ(row.iconFrame.size, (Size{22, 22}));
    ASSERT_TRUE(row.icon);
    EXPECT_EQ(row.title.text, "Berlin");
    // The title starts 10 after the icon, at 258.8. It ends 10 before the 8-point right inset, at
    // 586.
    EXPECT_NEAR(row.title.frame.minX(), 68 + 148.8 + 10 + 22 + 10, 1e-9);
    EXPECT_NEAR(row.title.frame.maxX(), 604 - 8 - 10, 1e-9);
    EXPECT_EQ(row.title.fontSize, 15);
    EXPECT_EQ(row.opacity, 1);

    // Unselected rows use secondary for the gutter and primary for the title, while the selected
    // row's app name is ink.
    EXPECT_EQ(scene.rows[1].gutter.color, SceneColor{Kind::secondary});
    EXPECT_EQ(scene.rows[1].title.color, SceneColor{Kind::primary});
    EXPECT_EQ(scene.rows[1].frame.minY(), 30);
    for (int i : {1, 2, 3})
        EXPECT_EQ(scene.rows[static_cast<std::size_t>(i)].opacity, 0.55) << i;
    EXPECT_EQ(scene.rows[3].title.text, "Books");
    EXPECT_EQ(scene.rows[3].id, "a4");
}

// With one row only the lead heading appears, and row 0 drops to 30.
TEST_F(PanelViewTest, ALeadTitleBringsOneHeadingPerRowUpToTwo) {
    model->setItems({item(1, "Maps", "Berlin")});
    model->setLeadTitle("Recommended");
    PanelScene scene = layout();
    ASSERT_EQ(scene.headings.size(), 1u);
    EXPECT_EQ(scene.headings[0].text, "Recommended");
    EXPECT_EQ(scene.rows[0].frame.minY(), 30);

    model->setItems({item(1, "Maps", "Berlin"), item(2, "Mail", "Inbox"), item(3, "Notes", "")});
    scene = layout();
    ASSERT_EQ(scene.headings.size(), 2u);
    EXPECT_EQ(scene.headings[1].text, "Other Results");
    // The second heading sits at 60, inset 36 from the left and reaching the row's right edge,
    // which pushes row 1 to 90.
    EXPECT_EQ(scene.headings[1].frame, (Rect{{36, 60}, {604 - 36, 30}}));
    EXPECT_EQ(scene.headings[1].fontSize, 13);
    EXPECT_EQ(scene.headings[1].weight, FontWeight::medium);
    EXPECT_EQ(scene.headings[1].color, SceneColor{Kind::tertiary});
    EXPECT_EQ(scene.rows[1].frame.minY(), 90);
    EXPECT_EQ(scene.rows[2].frame.minY(), 120);
    // Two headings plus three rows make five 30-point units, 150, plus 16: 166.
    EXPECT_EQ(scene.listContentHeight, 30 * 5 + 16);
}

TEST_F(PanelViewTest, SearchFieldAndEmptyList) {
    model->setShowsSearchField(true);
    model->setTextSize(TextSize::large);
    // A height of 117 fits the large field (86), its 1-point divider and one 30-point empty-text
    // line: 86 + 1 + 30.
    PanelScene scene = layout(ColorScheme::light, {620, 117});
    ASSERT_TRUE(scene.field);
    EXPECT_EQ(scene.field->text.text, "Search windows");
    EXPECT_TRUE(scene.field->showsPlaceholder);
    EXPECT_EQ(scene.field->text.color, SceneColor{Kind::secondary});
    // The field text is inset 18 on each side: 620 - 36 = 584. The divider is inset 14: 620 - 28 =
    // 592. Both span the whole viewport, not the 604 row width.
    EXPECT_EQ(scene.field->text.frame, (Rect{{18, 0}, {584, 86}}));
    // Large text scales the 18-point field font by 1.7, giving 30.6.
    EXPECT_DOUBLE_EQ(scene.field->text.fontSize, 18 * 1.7);
    EXPECT_EQ(scene.field->text.weight, FontWeight::light);
    EXPECT_EQ(scene.field->divider, (Rect{{14, 86}, {592, 1}}));
    ASSERT_TRUE(scene.emptyText);
    EXPECT_EQ(scene.emptyText->text, "No matching windows");
    EXPECT_EQ(scene.emptyText->frame, (Rect{{0, 87}, {620, 30}}));
    EXPECT_TRUE(scene.rows.empty());
    EXPECT_FALSE(scene.selection);

    // A placeholder set on the model replaces the default text.
    model->setSearchPlaceholder("Secure Input is on");
    EXPECT_EQ(layout().field->text.text, "Secure Input is on");

    // Typed text replaces the placeholder, clears showsPlaceholder and switches from secondary to
    // primary colour.
    model->setQuery("zzz");
    scene = layout();
    EXPECT_EQ(scene.field->text.text, "zzz");
    EXPECT_FALSE(scene.field->showsPlaceholder);
    EXPECT_EQ(scene.field->text.color, SceneColor{Kind::primary});

    // Without the field, the empty-list text moves up to the top.
    model->setShowsSearchField(false);
    scene = layout();
    EXPECT_FALSE(scene.field);
    EXPECT_EQ(scene.emptyText->frame.minY(), 0);
}

TEST_F(PanelViewTest, SelectionHighlightFollowsThePill) {
    model->setItems({item(1, "Maps", "Berlin"), item(2, "Mail", "Inbox"), item(3, "Notes", "")});
    model->setLeadTitle("Recommended");
    model->setSelection(1);
    PanelScene scene = layout();
    ASSERT_TRUE(scene.selection);
    // Row 1 sits below two headings and row 0, so the pill is at 90.
    EXPECT_EQ(scene.selection->pill, (Rect{{0, 90}, {604, 30}}));
    EXPECT_EQ(scene.selection->pillCornerRadius, 6);
    EXPECT_EQ(scene.selection->pillColor, SceneColor{Kind::light});
    // The 14-point dot is inset 8 and centred vertically: 90 + (30 - 14) / 2 = 98.
    EXPECT_EQ(scene.selection->dot, (Rect{{8, 98}, {14, 14}}));
    EXPECT_EQ(scene.selection->dotColor, SceneColor{Kind::deep});
    EXPECT_FALSE(scene.selectionAnimating);

    model->moveSelection(2, HopMotion::SelectionKind::slide);
    // A SelectionLayer built straight from the model and its metrics at width 604 can sample the
    // pill at any time.
    const SelectionLayer layer{*model, model->metrics(), 604};
    EXPECT_TRUE(layer.isAnimating());
    EXPECT_TRUE(layout().selectionAnimating);
    // At 90 ms, half of a one-row slide, the pill lies between rows 1 and 2. The upper bound
    // allows 4% overshoot, and by one second it has settled on 120.
    const double mid = layer.frame(desktop.now() + 0.09).pill.minY();
    EXPECT_GT(mid, 90);
    EXPECT_LT(mid, 120 * 1.04);
    EXPECT_EQ(layer.frame(desktop.now() + 1).pill.minY(), 120);
}

// Icons are cached by pid. A repeat lookup returns the same image. An unknown pid caches the
// generic icon, so the two pids leave two entries.
TEST_F(PanelViewTest, IconsAreLookedUpOncePerProcess) {
    auto maps = desktop.launch("Maps");
    const AppIconImage first = icons.icon(maps.pid());
    ASSERT_TRUE(first);
    EXPECT_NE(first, AppIcons::genericIcon());
    EXPECT_EQ(icons.icon(maps.pid()), first); // the very same image, not a new lookup

    // An unknown process gets the generic icon, and keeps it.
    const AppIconImage unknown = icons.icon(987654);
    EXPECT_EQ(unknown, AppIcons::genericIcon());
    EXPECT_EQ(icons.icon(987654), unknown);
    EXPECT_EQ(icons.size(), 2u);
}

} // namespace
} // namespace trevlin
