// The preferences window on Qt's offscreen platform: its frame and tabs, what each control writes
// to the preferences, and how it follows preferences changed underneath it.
#include "ui/preferences/PreferencesWindow.h"

#include "SecondaryWindowsTestSupport.h"
#include "trevlin/FileDefaults.h"
#include "trevlin/SettingKeys.h"
#include "ui/preferences/FormSection.h"
#include "ui/preferences/GeneralPane.h"
#include "ui/preferences/LaunchHeader.h"
#include "ui/preferences/NumberPane.h"
#include "ui/preferences/PreferencesTexts.h"
#include "ui/preferences/RecentPane.h"
#include "ui/preferences/SearchPane.h"
#include "ui/preferences/ShortcutField.h"

#include <QCheckBox>
#include <cmath>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace trevlin::ui {
namespace {

using testing::PreferencesFixture;
using testing::settle;
namespace T = PreferencesTexts;

// window() builds the window only on first use, so a test can set state and preferences before it
// exists. find looks up a child widget by its object name.
class PreferencesWindowTest : public ::testing::Test, public PreferencesFixture {
public:
    PreferencesWindow& window() {
        if (!window_) window_ = std::make_unique<PreferencesWindow>(services());
        return *window_;
    }
    template <typename W>
    W* find(const char* name) {
        return window().findChild<W*>(QString::fromUtf8(name));
    }
    // The window pointer is public so the per-control test can throw the window away and build a
    // new one for each case.
    std::unique_ptr<PreferencesWindow> window_;
};

TEST_F(PreferencesWindowTest, FrameTabsAndHeader) {
    PreferencesWindow& w = window();
    EXPECT_EQ(w.windowTitle(), "Trevlin Preferences");
    EXPECT_EQ(w.size(), QSize(580, 730));
    // Equal minimum and maximum sizes fix the window at 580×730. The tab widget takes 580×620 of
    // it.
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "not resizable";
    EXPECT_EQ(w.tabs()->size(), QSize(580, 620));

    const QStringList labels{"General", "Recent Switcher", "Search", "Number Switcher"};
    ASSERT_EQ(w.tabs()->count(), labels.size());
    for (int i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(w.tabs()->tabText(i), labels[i]);
        EXPECT_FALSE(w.tabs()->tabIcon(i).isNull()) << labels[i].toStdString();
    }
    EXPECT_EQ(w.header()->nameLabel()->text(), "Trevlin");
    EXPECT_EQ(w.header()->versionLabel()->text(), "Version 1.4.2");

    // Closing hides; the same window shows again.
    w.show();
    settle();
    // close() returns true and only hides the window. show() brings back the same object.
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
    w.show();
    EXPECT_TRUE(w.isVisible());
    w.hide();
}

// Tab indices are 0 General, 1 Recent, 2 Search and 3 Number. The tab in the state sets the tab
// shown when the window opens. A user's change writes back to the state, and a later change to the
// state moves the tab widget.
TEST_F(PreferencesWindowTest, SelectedTabIsTheStatesTabBothWays) {
    state.setPreferencesTab(PreferencesTab::search);
    PreferencesWindow& w = window();
    EXPECT_EQ(w.tabs()->currentIndex(), 2) << "opens on the stored tab";
    w.tabs()->setCurrentIndex(3);
    EXPECT_EQ(state.preferencesTab(), PreferencesTab::number);
    state.setPreferencesTab(PreferencesTab::recent);
    EXPECT_EQ(w.tabs()->currentIndex(), 1);
}

// One control, the key it writes and the stored value it writes.
struct ControlCase {
    // The object name of the widget to find.
    const char* control;
    // The action that changes the control, run against the test so it can look up widgets.
    std::function<void(PreferencesWindowTest&)> change;
    // The single preference key that the action must write.
    std::string_view key;
    // The exact value expected under that key after the change.
    PropertyValue stored;
};

TEST_F(PreferencesWindowTest, EveryControlWritesItsPreferenceAtOnce) {
    // Clicking a checkbox flips it, so each case writes the opposite of the default. For example,
    // showMenuBarIcon writes false, and searchShowWindowless writes true.
    auto click = [](const char* name) {
        return [name](PreferencesWindowTest& t) { t.find<QCheckBox>(name)->click(); };
    };
    // Picks a combo entry by its stored data string, not by its visible text.
    auto choose = [](const char* name, const char* raw) {
        return [name, raw](PreferencesWindowTest& t) {
            auto* combo = t.find<QComboBox>(name);
            combo->setCurrentIndex(combo->findData(QString::fromUtf8(raw)));
        };
    };
    // The slider step maps to a width of 400 + 20 × step, so step 15 writes 700 and step 30 writes
    // 1000. A fast-search key click adds that key to the stored list after the default "function".
    const std::vector<ControlCase> cases{
        {"showMenuBarIcon", click("showMenuBarIcon"), "showMenuBarIcon", false},
        {"theme", choose("theme", "auto"), "theme", "auto"},
        {"theme", choose("theme", "light"), "theme", "light"},
        {"textSize", choose("textSize", "large"), "textSize", "large"},
        {"textSize", choose("textSize", "small"), "textSize", "small"},
        {"panelScreen", choose("panelScreen", "primary"), "panelScreen", "primary"},
        {"panelWidth",
         [](PreferencesWindowTest& t) { t.find<QSlider>("panelWidth")->setValue(15); },
         "panelWidth", 700.0},
        {"panelWidth",
         [](PreferencesWindowTest& t) { t.find<QSlider>("panelWidth")->setValue(30); },
         "panelWidth", 1000.0},
        {"hoverSelects", click("hoverSelects"), "hoverSelects", false},
        {"scrollSelects", click("scrollSelects"), "scrollSelects", false},
        {"showPanelAfterDelay", click("showPanelAfterDelay"), "showPanelAfterDelay", false},
        {"typeToSearch", click("typeToSearch"), "typeToSearch", false},
        {"leftCommand", click("leftCommand"), "fastSearchKeys",
         PropertyValue::Array{"function", "leftCommand"}},
        {"rightOption", click("rightOption"), "fastSearchKeys",
         PropertyValue::Array{"function", "rightOption"}},
        {"searchAllowMismatch", click("searchAllowMismatch"), "searchAllowMismatch", false},
        {"searchShowWindowless", click("searchShowWindowless"), "searchShowWindowless", true},
        {"numberWithOption", click("numberWithOption"), "numberWithOption", true},
        {"numberWithControl", click("numberWithControl"), "numberWithControl", true},
        {"numberWithCommand", click("numberWithCommand"), "numberWithCommand", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " -> " + std::string(c.key));
        // Each case starts from an empty store and a window built over it. Finding exactly one key
        // afterwards then proves that nothing else was written, even on creation.
        defaults = std::make_shared<MemoryDefaults>();
        window_.reset();
        window();
        // Fails here with a clear message if the widget was renamed, instead of crashing inside
        // the change action.
        ASSERT_NE(window().findChild<QWidget*>(QString::fromUtf8(c.control)), nullptr);
        c.change(*this);
        // Written at once: no event loop turn, no Apply.
        const auto stored = defaults->read(c.key);
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(*stored, c.stored);
        EXPECT_EQ(defaults->readAll().size(), 1u) << "only its own key";
    }
}

TEST_F(PreferencesWindowTest, FastSearchKeyTogglesAddAndRemoveAndFnIsNotAvailable) {
    // Fn cannot be toggled, but it still shows the stored choice, which includes function by
    // default.
    auto* fn = find<QCheckBox>("function");
    EXPECT_FALSE(fn->isEnabled());
    EXPECT_TRUE(fn->isChecked()) << "still shows the stored choice";
    EXPECT_NE(find<QLabel>("fnNotAvailable"), nullptr);
    // Checking a key adds it after function, and unchecking removes only that key.
    find<QCheckBox>("leftOption")->click();
    EXPECT_EQ(SettingKeys::fastSearchKeys.read(*defaults),
              (FastSearchKeys{FastSearchKey::function, FastSearchKey::leftOption}));
    find<QCheckBox>("leftOption")->click();
    EXPECT_EQ(SettingKeys::fastSearchKeys.read(*defaults), FastSearchKeys{FastSearchKey::function});

    const QStringList labels{"Fn", "Left ⌘ Command", "Right ⌘ Command", "Left ⌥ Option",
                             "Right ⌥ Option"};
    const char* names[] = {"function", "leftCommand", "rightCommand", "leftOption", "rightOption"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(find<QCheckBox>(names[i])->text(), labels[i]);
}

// The values are written to the store the window already reads, and the window shows them after
// settle. Width 840 becomes slider step (840 − 400) / 20 = 22.
TEST_F(PreferencesWindowTest, FollowsChangesMadeElsewhereInTheProcess) {
    window();
    SettingKeys::theme.write(*defaults, Theme::light);
    SettingKeys::panelWidth.write(*defaults, 840.0);
    SettingKeys::numberWithControl.write(*defaults, true);
    SettingKeys::searchShowWindowless.write(*defaults, true);
    settle();
    EXPECT_EQ(find<QComboBox>("theme")->currentData().toString(), "light");
    EXPECT_EQ(find<QSlider>("panelWidth")->value(), (840 - 400) / 20);
    EXPECT_EQ(find<QLabel>("panelWidthValue")->text(), "840");
    EXPECT_TRUE(find<QCheckBox>("numberWithControl")->isChecked());
    EXPECT_TRUE(find<QCheckBox>("searchShowWindowless")->isChecked());
    // Showing the values wrote nothing back.
    EXPECT_EQ(defaults->readAll().size(), 4u);

    // Hand-edited widths outside the slider or not numbers at all show without harm.
    for (double width : {5000.0, -3.0, std::nan(""), 1e300}) {
        // Out-of-range and non-numeric widths still leave the slider between steps 0 and 30.
        SettingKeys::panelWidth.write(*defaults, width);
        settle();
        const int step = find<QSlider>("panelWidth")->value();
        EXPECT_GE(step, 0) << width;
        EXPECT_LE(step, 30) << width;
    }
    // The label is checked after the last width in the loop, 1e300.
    EXPECT_EQ(find<QLabel>("panelWidthValue")->text(), "0") << "no number to show";
    EXPECT_EQ(defaults->readAll().size(), 4u);
}

// The cases cover a preferences folder that exists, one missing level and two missing levels, each
// rebuilt from an empty root.
TEST_F(PreferencesWindowTest, FollowsTheFileWhenAnotherProcessChangesIt) {
    // The preferences folder may not exist when the window is made (nothing saved yet, or not
    // even a configuration folder): the change must be seen once the other process creates it.
    const auto root =
        std::filesystem::temp_directory_path() / ("trevlin-prefs-" + std::to_string(::getpid()));
    const char* cases[] = {"", "trevlin", "config/trevlin"};
    for (const std::string missing : cases) {
        SCOPED_TRACE(missing.empty() ? "the folder exists" : "missing: " + missing);
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        const auto folder = missing.empty() ? root : root / missing;
        // The fixture's in-memory store is dropped, and this window reads the file-backed store
        // instead.
        defaults.reset();
        // Opening succeeds with no file on disk, so hoverSelects starts at its default, checked.
        auto ours = FileDefaults::open(folder, "app.trevlin.mac");
        ASSERT_NE(ours, nullptr); // no file yet: nothing was ever written
        PreferencesServices s = services();
        s.defaults = ours;
        PreferencesWindow w(s);
        auto* hover = w.findChild<QCheckBox*>("hoverSelects");
        ASSERT_TRUE(hover->isChecked());

        // Another process (its own FileDefaults over the same file) turns it off.
        auto theirs = std::make_shared<FileDefaults>(folder, "app.trevlin.mac");
        // Two FileDefaults objects over the same folder and name stand for two processes. The
        // window's store learns of the write only through the file.
        SettingKeys::hoverSelects.write(*theirs, false);
        QElapsedTimer clock;
        clock.start();
        // Polls every 20 ms for up to 5 s, because the file change reaches the window
        // asynchronously.
        while (hover->isChecked() && clock.elapsed() < 5000)
            testing::wait(20);
        EXPECT_FALSE(hover->isChecked());

        // And the file keeps being followed after that.
        SettingKeys::hoverSelects.write(*theirs, true);
        // A second change must also arrive, so following does not stop after the first change is
        // seen.
        clock.restart();
        while (!hover->isChecked() && clock.elapsed() < 5000)
            testing::wait(20);
        EXPECT_TRUE(hover->isChecked());
    }
    std::filesystem::remove_all(root);
}

TEST_F(PreferencesWindowTest, GeneralPaneTextsAndFooters) {
    state.setStatus(TapStatus::healthy());
    auto* warning = find<QWidget>("keyboardWarning");
    // With a healthy status, the keyboard warning stays hidden.
    EXPECT_TRUE(warning->isHidden());
    EXPECT_EQ(find<QCheckBox>("launchAtLogin")->text(), "Launch Trevlin at login");
    EXPECT_EQ(find<QCheckBox>("showMenuBarIcon")->text(), "Show icon in menu bar");
    EXPECT_EQ(find<QCheckBox>("hoverSelects")->text(),
              "Moving the cursor over Panel changes the selected item");
    EXPECT_EQ(find<QCheckBox>("scrollSelects")->text(),
              "Scrolling when Panel is visible changes the selected item");
    EXPECT_EQ(find<QPushButton>("reportIssue")->text(), "Report an Issue…");
    EXPECT_EQ(find<QPushButton>("quit")->text(), "Quit Trevlin");
    QStringList themes, sizes, screens;
    for (int i = 0; i < 3; ++i)
        themes << find<QComboBox>("theme")->itemText(i);
    for (int i = 0; i < 3; ++i)
        sizes << find<QComboBox>("textSize")->itemText(i);
    for (int i = 0; i < 2; ++i)
        screens << find<QComboBox>("panelScreen")->itemText(i);
    EXPECT_EQ(themes, (QStringList{"Match system", "Dark", "Light"}));
    EXPECT_EQ(sizes, (QStringList{"Small", "Medium", "Large"}));
    EXPECT_EQ(screens, (QStringList{"Primary display", "Active display"}));
    // Theme defaults to dark, and panel width defaults to 620, shown in a label fixed at 40 wide.
    EXPECT_EQ(find<QComboBox>("theme")->currentData().toString(), "dark") << "the default";
    EXPECT_EQ(find<QLabel>("panelWidthValue")->text(), "620");
    EXPECT_EQ(find<QLabel>("panelWidthValue")->width(), 40);

    // Only footers of visible sections are collected. At first only the report footer is shown.
    QStringList footers;
    for (auto* section : window().generalPane()->findChildren<FormSection*>())
        if (!section->footerLabel()->isHidden()) footers << section->footerLabel()->text();
    EXPECT_EQ(footers, QStringList{"Something not working as expected? Tell us here, or email "
                                   "support@trevlin.app."});

    // Hiding the icon shows the way back at once.
    find<QCheckBox>("showMenuBarIcon")->click();
    // Turning the icon off writes the preference and shows the hidden-icon footer right away, with
    // no settle.
    footers.clear();
    for (auto* section : window().generalPane()->findChildren<FormSection*>())
        if (!section->footerLabel()->isHidden()) footers << section->footerLabel()->text();
    EXPECT_TRUE(footers.contains("To open Preferences with the icon hidden, open Trevlin again "
                                 "from Finder or Spotlight."));

    // Both buttons only count a request in the fixture, so each click adds exactly one.
    find<QPushButton>("reportIssue")->click();
    find<QPushButton>("quit")->click();
    EXPECT_EQ(reportRequests, 1);
    EXPECT_EQ(quitRequests, 1);
}

TEST_F(PreferencesWindowTest, KeyboardWarningFollowsTheStatus) {
    const std::vector<std::pair<TapStatus, const char*>> cases{
        {TapStatus::needsPermission(), "Trevlin needs the Accessibility permission to see windows"},
        {TapStatus::recovering(1), "Trevlin lost its connection to the keyboard"},
        {TapStatus::failed(), "Trevlin has the Accessibility permission but"},
    };
    // The warning shows for each status other than healthy, and each status has its own opening
    // words.
    window();
    for (const auto& [status, start] : cases) {
        state.setStatus(status);
        EXPECT_FALSE(find<QWidget>("keyboardWarning")->isHidden()) << describe(status);
        EXPECT_TRUE(find<QLabel>("warningText")->text().startsWith(start)) << describe(status);
    }
    // The settings button forwards one request to the fixture and does not act itself.
    find<QPushButton>("openAccessibilitySettings")->click();
    EXPECT_EQ(accessibilityRequests, 1);
    EXPECT_EQ(find<QPushButton>("openAccessibilitySettings")->text(),
              "Open Accessibility Settings");
    // Going back to healthy hides the warning again.
    state.setStatus(TapStatus::healthy());
    EXPECT_TRUE(find<QWidget>("keyboardWarning")->isHidden());
}

TEST_F(PreferencesWindowTest, LaunchAtLoginRefusedRevertsAndSaysWhy) {
    auto* toggle = find<QCheckBox>("launchAtLogin");
    EXPECT_FALSE(toggle->isChecked());
    // The first click asks the fake login item to turn on, and it succeeds.
    toggle->click();
    EXPECT_TRUE(loginItem.enabled);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(find<QLabel>("loginProblem")->isHidden());

    // From here, every request to the fake item is refused with this text.
    loginItem.refusal = "Trevlin couldn't remove the entry: Permission denied.";
    // The refused switch-off puts the checkbox back to what the login item reports and shows the
    // refusal text word for word.
    toggle->click();
    EXPECT_TRUE(toggle->isChecked()) << "back to what the system says";
    EXPECT_FALSE(find<QLabel>("loginProblem")->isHidden());
    EXPECT_EQ(find<QLabel>("loginProblem")->text(),
              "Trevlin couldn't remove the entry: Permission denied.");
    // Launch at login lives in the login item, so the preferences store stays empty.
    EXPECT_TRUE(defaults->readAll().empty()) << "nothing goes into the preferences";
}

// Which rows show depends on the scope and on onePerApp. The default scope shows all nine rows.
// Only active app hides onePerApp and windowless. All apps with onePerApp on leaves just the first
// five.
TEST_F(PreferencesWindowTest, SwitcherSectionsShowTheRowsTheirScopeAllows) {
    SwitcherConfig config = SwitcherConfig::standard()[0];
    SettingKeys::switchers.write(*defaults, {config});
    auto& sections = window().recentPane()->switcherSections();
    ASSERT_EQ(sections.size(), 1u);
    const auto& s = sections[0];
    // Lists the names of the rows that are not hidden, in a fixed order, so the lists can be
    // compared whole.
    auto shown = [&] {
        std::vector<std::string> rows;
        const std::pair<const char*, QWidget*> all[] = {
            {"enabled", s.enabled},         {"next", s.next},
            {"previous", s.previous},       {"scope", s.scopeRow},
            {"onePerApp", s.onePerApp},     {"spaces", s.spacesRow},
            {"minimized", s.minimizedRow},  {"hidden", s.hiddenRow},
            {"windowless", s.windowlessRow}};
        for (const auto& [name, widget] : all)
            if (!widget->isHidden()) rows.emplace_back(name);
        return rows;
    };
    using Rows = std::vector<std::string>;
    EXPECT_EQ(shown(), (Rows{"enabled", "next", "previous", "scope", "onePerApp", "spaces",
                             "minimized", "hidden", "windowless"}));

    s.scope->setCurrentIndex(s.scope->findData("activeApp"));
    EXPECT_EQ(SettingKeys::switchers.read(*defaults)[0].scope, WindowScope::activeApp);
    EXPECT_EQ(shown(),
              (Rows{"enabled", "next", "previous", "scope", "spaces", "minimized", "hidden"}));

    s.scope->setCurrentIndex(s.scope->findData("allApps"));
    s.onePerApp->click();
    EXPECT_TRUE(SettingKeys::switchers.read(*defaults)[0].onePerApp);
    EXPECT_EQ(shown(), (Rows{"enabled", "next", "previous", "scope", "onePerApp"}));

    // The pickers write their switcher's field.
    s.onePerApp->click();
    // onePerApp was turned off again first, so these pickers are visible. Each writes only its own
    // field, and id and next stay as stored.
    s.spaces->setCurrentIndex(s.spaces->findData("visible"));
    s.minimized->setCurrentIndex(s.minimized->findData("atBottom"));
    s.hidden->setCurrentIndex(s.hidden->findData("hidden"));
    s.windowless->setCurrentIndex(s.windowless->findData("atBottom"));
    s.enabled->click();
    const SwitcherConfig stored = SettingKeys::switchers.read(*defaults)[0];
    EXPECT_EQ(stored.spaces, SpacesOption::visible);
    EXPECT_EQ(stored.minimized, ItemDisplay::atBottom);
    EXPECT_EQ(stored.hidden, ItemDisplay::hidden);
    EXPECT_EQ(stored.windowless, ItemDisplay::atBottom);
    EXPECT_FALSE(stored.enabled);
    EXPECT_EQ(stored.id, config.id);
    EXPECT_EQ(stored.next, config.next) << "untouched fields stay";

    // The minimized picker offers three display choices in this order.
    QStringList displays;
    for (int i = 0; i < s.minimized->count(); ++i)
        displays << s.minimized->itemText(i);
    EXPECT_EQ(displays, (QStringList{"Show", "Show at bottom", "Hide"}));
    EXPECT_EQ(s.onePerApp->text(), "One entry per app (like macOS Command-Tab)");
}

TEST_F(PreferencesWindowTest, EditingOneSwitcherKeepsTheOthersAsStored) {
    auto configs = SwitcherConfig::standard();
    SettingKeys::switchers.write(*defaults, configs);
    window();
    ASSERT_EQ(window().recentPane()->switcherSections().size(), 4u);
    // Someone else changes the fourth switcher; the window has not looked since.
    configs[3].enabled = false;
    // The fourth switcher is changed in the store after the window was built. Editing the first
    // must then start from the stored list, so the later change survives.
    SettingKeys::switchers.write(*defaults, configs);
    window().recentPane()->switcherSections()[0].onePerApp->click();
    const auto stored = SettingKeys::switchers.read(*defaults);
    EXPECT_TRUE(stored[0].onePerApp);
    EXPECT_FALSE(stored[3].enabled);
}

TEST_F(PreferencesWindowTest, SwitchersAddedElsewhereGetTheirSections) {
    auto configs = SwitcherConfig::standard();
    configs.resize(2);
    SettingKeys::switchers.write(*defaults, configs);
    window();
    EXPECT_EQ(window().recentPane()->switcherSections().size(), 2u);
    // Shrinking the stored list from two switchers to one removes a section once settle has run.
    configs.resize(1);
    SettingKeys::switchers.write(*defaults, configs);
    settle();
    EXPECT_EQ(window().recentPane()->switcherSections().size(), 1u);
}

TEST_F(PreferencesWindowTest, SearchAndNumberPaneTexts) {
    // Collects the texts of visible section footers under one pane.
    auto footers = [](QWidget* pane) {
        QStringList texts;
        for (auto* section : pane->findChildren<FormSection*>())
            if (!section->footerLabel()->isHidden()) texts << section->footerLabel()->text();
        return texts;
    };
    // The Search pane shows two footers, and the Number and Recent panes show one each.
    const QStringList search = footers(window().searchPane());
    ASSERT_EQ(search.size(), 2);
    EXPECT_TRUE(search[0].startsWith("Hold the key, type a few characters"));
    EXPECT_TRUE(search[0].endsWith("takes over ⌘C, ⌘V and the like."));
    EXPECT_EQ(search[1],
              "Type to filter by app name or window title. Return switches, Escape closes.");
    EXPECT_EQ(find<QCheckBox>("searchAllowMismatch")->text(), "Allow one mismatched character");
    EXPECT_EQ(find<QCheckBox>("searchShowWindowless")->text(),
              "Show running apps which do not have any windows open");

    EXPECT_EQ(footers(window().numberPane()),
              QStringList{"The number of each window is shown at the end of its row. Numbers "
                          "follow the order apps were launched and windows were opened, so they "
                          "stay put as you switch."});
    EXPECT_EQ(find<QCheckBox>("numberWithOption")->text(), "⌥ Option-Number");
    EXPECT_EQ(find<QCheckBox>("numberWithControl")->text(), "⌃ Control-Number");
    EXPECT_EQ(find<QCheckBox>("numberWithCommand")->text(), "⌘ Command-Number");
    // findChild returns the first FormSection in the Number pane, which carries the shortcuts
    // header.
    auto* numberSection = window().numberPane()->findChild<FormSection*>();
    EXPECT_EQ(numberSection->headerLabel()->text(), "Enable whichever shortcuts you prefer.");

    const QStringList recent = footers(window().recentPane());
    ASSERT_EQ(recent.size(), 1);
    EXPECT_TRUE(recent[0].startsWith("To move down the list, press the first shortcut repeatedly"));
    EXPECT_TRUE(recent[0].endsWith("which choosing restores."));
}

TEST_F(PreferencesWindowTest, GeneralPaneTabOrderFollowsTheRows) {
    state.setStatus(TapStatus::healthy());
    PreferencesWindow& w = window();
    w.tabs()->setCurrentIndex(0);
    // The window is shown and settled before the focus chain is walked.
    w.show();
    settle();
    std::vector<std::string> order;
    QWidget* first = find<QCheckBox>("launchAtLogin");
    QWidget* current = first;
    // Walks the whole focus chain once, from launchAtLogin back to it. It keeps only widgets in
    // the General pane that take Tab focus and are visible and enabled, so the hidden warning is
    // left out.
    do {
        if ((current->focusPolicy() & Qt::TabFocus) && current->isVisibleTo(&w) &&
            current->isEnabled() && w.generalPane()->isAncestorOf(current))
            order.push_back(current->objectName().toStdString());
        current = current->nextInFocusChain();
    } while (current != first);
    EXPECT_EQ(order, (std::vector<std::string>{
                         "launchAtLogin", "showMenuBarIcon", "theme", "textSize", "panelScreen",
                         "panelWidth", "hoverSelects", "scrollSelects", "reportIssue", "quit"}));
    w.hide();
}

TEST_F(PreferencesWindowTest, EditKeysGoToTheFocusedFieldCtrlForCommand) {
    PreferencesWindow& w = window();
    // A line edit added only for this test, owned by the pane, so the window deletes it.
    auto* field = new QLineEdit(w.generalPane());
    w.show();
    field->setFocus();
    settle();
    field->setText("abc");
    field->selectAll();
    // Ctrl stands in for Command: Ctrl+X cuts, Ctrl+Z undoes and Ctrl+Shift+Z redoes, on the
    // focused field.
    testing::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "");
    testing::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "abc") << "undo";
    testing::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(field->text(), "") << "redo";

    // performKeyEquivalent returns false for keys that are not edit keys, so Ctrl+Alt+C and a
    // plain A are passed on.
    QKeyEvent optionCopy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(w.performKeyEquivalent(optionCopy)) << "Ctrl+Alt+C is not an edit key";
    QKeyEvent plainA(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(w.performKeyEquivalent(plainA));
    w.hide();
}

TEST_F(PreferencesWindowTest, LaunchHopPlaysOnceAndEndsOnTime) {
    PreferencesWindow& w = window();
    LaunchHeader& header = *w.header();
    // Before any hop, the header rests on its start frame and does not animate.
    EXPECT_EQ(header.sample(now), HopMotion::LaunchFrame::start);
    EXPECT_FALSE(header.isAnimating());

    // The second argument is reduced motion, off here.
    state.setLaunchHop(LaunchHop::playing(now, false));
    EXPECT_TRUE(header.isAnimating());
    EXPECT_LT(header.sample(now + 0.2).y, 0) << "in the air";
    // The frame comes from the time since the hop's start in milliseconds. At 0.2 s that is 200
    // ms, and the header is above its rest position.
    EXPECT_EQ(header.sample(now + 0.2), HopMotion::launchFrame((now + 0.2 - now) * 1000, false));
    // Real time passes but the fixture clock does not, so the hop is still playing.
    testing::wait(300);
    EXPECT_EQ(state.launchHop().kind, LaunchHop::Kind::playing) << "ends 0.7 s after its start";
    // The fixture clock reaches start + 0.7 s. The next timer tick inside the wait ends the hop
    // and stops the animation on the finished frame.
    now += 0.7;
    testing::wait(600);
    EXPECT_EQ(state.launchHop(), LaunchHop::done());
    EXPECT_FALSE(header.isAnimating());
    EXPECT_EQ(header.sample(now), HopMotion::LaunchFrame::finished);
}

TEST_F(PreferencesWindowTest, ReducedMotionHopEndsAfterAFewFrames) {
    window();
    // With reduced motion, the hop ends within a 250 ms wait even though the fixture clock never
    // moves.
    state.setLaunchHop(LaunchHop::playing(now, true));
    EXPECT_EQ(window().header()->sample(now + 0.06),
              HopMotion::launchFrame((now + 0.06 - now) * 1000, true));
    testing::wait(250);
    EXPECT_EQ(state.launchHop(), LaunchHop::done());

    // A hop whose end already passed (the window was made late) ends at once.
    state.setLaunchHop(LaunchHop::playing(now - 5, false));
    // A hop that started 5 s before the fixture clock is already past its end, so it is marked
    // done after one settle and a short wait.
    settle();
    testing::wait(10);
    EXPECT_EQ(state.launchHop(), LaunchHop::done());
}

} // namespace
} // namespace trevlin::ui
