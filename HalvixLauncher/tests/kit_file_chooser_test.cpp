// The kit's file chooser: what a folder shows and what a choice means (bundles chosen as items, typed names and
// paths, the folder chooser), and the sheet as a user works it: typing, Return, Escape, the arrows into and out of
// folders, double clicks, the places, its start in the home folder and its answer when the window goes away.
#include <gtest/gtest.h>
#include "support/QtPrinting.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "KitTestSupport.h"
#include "kit/ActionButton.h"
#include "kit/KitFileChooser.h"
#include "kit/SheetHost.h"
#include "kit/core/FileChooserRules.h"

namespace {

void makeFile(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// A home folder with an Xcode project and workspace (folders, as Xcode makes them), a plain file that only looks
// like a project, a hidden file, a folder and files in natural order.
class ChooserFolder : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        home = root.path() + QStringLiteral("/home");
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Projects/Demo.xcodeproj/project.xcworkspace")));
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Projects/Demo.xcworkspace")));
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Documents")));
        makeFile(home + QStringLiteral("/Projects/Demo.xcodeproj/project.pbxproj"));
        makeFile(home + QStringLiteral("/Projects/Notes.xcodeproj"));
        makeFile(home + QStringLiteral("/Projects/file10.txt"));
        makeFile(home + QStringLiteral("/Projects/File2.txt"));
        makeFile(home + QStringLiteral("/Projects/.hidden"));
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Projects/Sources")));
    }

    QString projects() const { return home + QStringLiteral("/Projects"); }

    static FileChooserRules xcodeRules()
    {
        FileChooserRules rules;
        rules.fileExtensions = rules.bundleExtensions = QStringList{QStringLiteral("xcodeproj"), QStringLiteral("xcworkspace")};
        return rules;
    }

    QTemporaryDir root;
    QString home;
};

TEST_F(ChooserFolder, ProjectsAreItemsFoldersOpenAndOtherFilesAreDimmed)
{
    const auto describe = [](const std::vector<ChooserEntry>& entries) {
        QStringList lines;
        for (const ChooserEntry& entry : entries) {
            const char* kind = entry.kind == ChooserEntry::Kind::folder ? "folder"
                               : entry.kind == ChooserEntry::Kind::item ? "item"
                                                                        : "unavailable";
            lines << entry.name + QLatin1Char(' ') + QLatin1String(kind) + (entry.bundle ? QStringLiteral(" bundle") : QString());
        }
        return lines;
    };
    // Folders first; names as people sort them (2 before 10, case ignored); the hidden file left out.
    EXPECT_EQ(describe(listChooserFolder(projects(), xcodeRules())),
              (QStringList{"Sources folder", "Demo.xcodeproj item bundle", "Demo.xcworkspace item bundle",
                           "File2.txt unavailable", "file10.txt unavailable", "Notes.xcodeproj item"}));
    FileChooserRules folders;
    folders.folders = true;
    EXPECT_EQ(describe(listChooserFolder(projects(), folders)),
              (QStringList{"Demo.xcodeproj folder", "Demo.xcworkspace folder", "Sources folder", "File2.txt unavailable",
                           "file10.txt unavailable", "Notes.xcodeproj unavailable"}));
    EXPECT_TRUE(listChooserFolder(home + QStringLiteral("/missing"), folders).empty());
}

TEST_F(ChooserFolder, TypedNamesAndPathsLeadToAChoiceAFolderOrAReason)
{
    using Action = ChooserStep::Action;
    FileChooserRules folders;
    folders.folders = true;
    const QString demo = projects() + QStringLiteral("/Demo.xcodeproj");
    const struct {
        const char* typed;
        FileChooserRules rules;
        Action action;
        QString path;
    } cases[] = {
        {"Demo.xcodeproj", xcodeRules(), Action::choose, demo},
        {"Demo.xcodeproj/", xcodeRules(), Action::choose, demo},
        {"  ./Sources/../Demo.xcodeproj ", xcodeRules(), Action::choose, demo},
        {"~/Projects/Demo.xcodeproj", xcodeRules(), Action::choose, demo},
        {"Sources", xcodeRules(), Action::open, projects() + QStringLiteral("/Sources")},
        {"~", xcodeRules(), Action::open, home},
        {"..", xcodeRules(), Action::open, home},
        {"file10.txt", xcodeRules(), Action::refused, projects() + QStringLiteral("/file10.txt")},
        {"Other.xcodeproj", xcodeRules(), Action::missing, projects() + QStringLiteral("/Other.xcodeproj")},
        // The folder chooser takes a typed folder (a bundle too) and refuses a file; a trailing separator opens
        // the folder in every chooser (a bundle stays an item).
        {"Sources/", xcodeRules(), Action::open, projects() + QStringLiteral("/Sources")},
        {"Sources/", folders, Action::open, projects() + QStringLiteral("/Sources")},
        {"~/", folders, Action::open, home},
        {"Demo.xcodeproj/", folders, Action::open, demo},
        {"Sources", folders, Action::choose, projects() + QStringLiteral("/Sources")},
        {"~", folders, Action::choose, home},
        {"Demo.xcodeproj", folders, Action::choose, demo},
        {"File2.txt", folders, Action::refused, projects() + QStringLiteral("/File2.txt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        const ChooserStep step = stepForTyped(typed, projects(), home, c.rules);
        EXPECT_EQ(step.action, c.action);
        EXPECT_EQ(step.path, c.path);
    }
    // An absolute path is taken as it is.
    EXPECT_EQ(stepForTyped(demo, QStringLiteral("/"), home, xcodeRules()).path, demo);
    // Nothing typed or selected: the folder chooser chooses the folder shown, the file chooser does nothing.
    EXPECT_EQ(stepForSelection(nullptr, projects(), folders).action, Action::choose);
    EXPECT_EQ(stepForSelection(nullptr, projects(), folders).path, projects());
    EXPECT_TRUE(stepForSelection(nullptr, projects(), xcodeRules()).path.isEmpty());
    EXPECT_EQ(displayedFolder(projects(), home), "~/Projects");
    EXPECT_EQ(displayedFolder(home + QStringLiteral("x"), home), home + "x");
}

// ---- The sheet ------------------------------------------------------------------------------------------------------

class ChooserSheet : public ChooserFolder {
protected:
    void SetUp() override
    {
        ChooserFolder::SetUp();
        window.resize(920, 760);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    KitFileChooser* open(FileChooserOptions options)
    {
        answer.reset();
        beginFileChooser(&window, options, [this](const std::optional<QString>& path) { answer = path; });
        auto* chooser = qobject_cast<KitFileChooser*>(SheetHost::attachedSheet(&window));
        return chooser;
    }

    // A person's double click: press and release, then the second press.
    static void doubleClick(QListView* list, QPoint at)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    static FileChooserOptions xcode()
    {
        FileChooserOptions options;
        options.title = QStringLiteral("选择要授权的 Xcode 项目");
        options.message = QStringLiteral("Xcode 可能会询问是否允许此代理及所选项目目录。请在 Xcode 中确认。");
        options.prompt = QStringLiteral("请求授权");
        options.rules = xcodeRules();
        return options;
    }

    QWidget window;
    std::optional<std::optional<QString>> answer;
};

TEST_F(ChooserSheet, ATypedProjectPathAndReturnChooseTheBundleWithoutOpeningIt)
{
    EnvScope homeScope("HOME", home.toStdString());
    KitFileChooser* chooser = open(xcode());
    ASSERT_NE(chooser, nullptr);
    // It starts at home, with the keyboard in its field, its message in the sheet.
    EXPECT_EQ(chooser->folder(), home);
    EXPECT_EQ(QApplication::focusWidget(), chooser->field());
    EXPECT_FALSE(chooser->promptButton()->isEnabled()) << "nothing to choose yet";
    QTest::keyClicks(chooser->field(), QStringLiteral("~/Projects/Demo.xcodeproj"));
    EXPECT_TRUE(chooser->promptButton()->isEnabled());
    QTest::keyClick(chooser->field(), Qt::Key_Return);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, projects() + QStringLiteral("/Demo.xcodeproj"));
    EXPECT_EQ(SheetHost::attachedSheet(&window), nullptr);
}

TEST_F(ChooserSheet, ReturnOpensFoldersExplainsRefusalsAndEscapeCancels)
{
    EnvScope homeScope("HOME", home.toStdString());
    FileChooserOptions options = xcode();
    options.startFolder = home;
    KitFileChooser* chooser = open(options);
    ASSERT_NE(chooser, nullptr);
    QLineEdit* field = chooser->field();
    QTest::keyClicks(field, QStringLiteral("Projects"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(answer.has_value());
    EXPECT_EQ(chooser->folder(), projects());
    EXPECT_TRUE(field->text().isEmpty());

    const struct {
        const char* typed;
        const char* error;
    } refusals[] = {
        {"file10.txt", "不能选择“file10.txt”；这里可以选择 .xcodeproj、.xcworkspace。"},
        {"Missing.xcodeproj", "找不到“~/Projects/Missing.xcodeproj”。"},
    };
    for (const auto& refusal : refusals) {
        field->clear();
        QTest::keyClicks(field, QString::fromUtf8(refusal.typed));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_FALSE(answer.has_value());
        EXPECT_EQ(chooser->errorText(), QString::fromUtf8(refusal.error));
        QTest::keyClick(field, Qt::Key_Backspace);
        EXPECT_TRUE(chooser->errorText().isEmpty()) << "typing clears the reason";
    }
    QTest::keyClick(field, Qt::Key_Escape);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, std::nullopt);
}

TEST_F(ChooserSheet, DoubleClicksOpenFoldersAndChooseProjectsAndTheListFollowsTheArrowKeys)
{
    FileChooserOptions options = xcode();
    options.startFolder = projects();
    KitFileChooser* chooser = open(options);
    ASSERT_NE(chooser, nullptr);
    QListView* list = chooser->list();
    const auto rowOf = [&](const QString& name) {
        for (std::size_t row = 0; row < chooser->entries().size(); ++row)
            if (chooser->entries()[row].name == name)
                return list->visualRect(list->model()->index(int(row), 0)).center();
        return QPoint(-1, -1);
    };
    // Down from the field selects the first entry and puts its name in the field; a dimmed file is skipped.
    QTest::keyClick(chooser->field(), Qt::Key_Down);
    EXPECT_EQ(chooser->field()->text(), "Sources");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowOf(QStringLiteral("file10.txt")));
    EXPECT_EQ(chooser->field()->text(), "Sources") << "an unavailable file cannot be selected";
    doubleClick(list, rowOf(QStringLiteral("Sources")));
    EXPECT_EQ(chooser->folder(), projects() + QStringLiteral("/Sources"));
    EXPECT_FALSE(answer.has_value());
    chooser->showFolder(projects());
    doubleClick(list, rowOf(QStringLiteral("Demo.xcworkspace")));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, projects() + QStringLiteral("/Demo.xcworkspace"));
}

// The keys that go into and out of folders, and Return choosing a selected folder where folders are chosen.
TEST_F(ChooserSheet, ArrowsAndCtrlDownGoIntoFoldersAndReturnChoosesTheSelectedFolder)
{
    EnvScope homeScope("HOME", home.toStdString());
    FileChooserOptions options;
    options.rules.folders = true;
    options.startFolder = projects();
    KitFileChooser* chooser = open(options);
    ASSERT_NE(chooser, nullptr);
    QLineEdit* field = chooser->field();
    const QString demo = projects() + QStringLiteral("/Demo.xcodeproj");
    QTest::keyClick(field, Qt::Key_Down);
    ASSERT_EQ(field->text(), "Demo.xcodeproj");
    // Left and right edit the name while the cursor has somewhere to go; right at its end goes in.
    QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClick(field, Qt::Key_Right);
    EXPECT_EQ(chooser->folder(), projects());
    QTest::keyClick(field, Qt::Key_Right);
    EXPECT_EQ(chooser->folder(), demo);
    // Left in the empty field goes up again.
    QTest::keyClick(field, Qt::Key_Left);
    EXPECT_EQ(chooser->folder(), projects());
    for (int row = 0; row < 3; ++row)
        QTest::keyClick(field, Qt::Key_Down);
    ASSERT_EQ(field->text(), "Sources");
    QTest::keyClick(field, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(chooser->folder(), projects() + QStringLiteral("/Sources"));
    QTest::keyClick(field, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(chooser->folder(), projects());
    // A typed name with a separator opens; Ctrl+Down opens a typed folder too.
    QTest::keyClicks(field, QStringLiteral("Sources/"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(chooser->folder(), projects() + QStringLiteral("/Sources"));
    QTest::keyClicks(field, QStringLiteral("~/Projects"));
    QTest::keyClick(field, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(chooser->folder(), projects());
    EXPECT_FALSE(answer.has_value());
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, demo);

    // Where files are chosen a project is an item: Ctrl+Down and Right leave it, Return chooses it.
    FileChooserOptions xcodeOptions = xcode();
    xcodeOptions.startFolder = projects();
    chooser = open(xcodeOptions);
    ASSERT_NE(chooser, nullptr);
    QTest::keyClick(chooser->field(), Qt::Key_Down);
    QTest::keyClick(chooser->field(), Qt::Key_Down);
    ASSERT_EQ(chooser->field()->text(), "Demo.xcodeproj");
    QTest::keyClick(chooser->field(), Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(chooser->field(), Qt::Key_Right);
    EXPECT_EQ(chooser->folder(), projects());
    QTest::keyClick(chooser->field(), Qt::Key_Return);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, demo);
}

TEST_F(ChooserSheet, TheFolderChooserTakesTheFolderShownAndThePlacesMove)
{
    EnvScope homeScope("HOME", home.toStdString());
    FileChooserOptions options;
    options.message = QStringLiteral("选择要扫描 Skill 和 MCP 配置的文件夹。");
    options.rules.folders = true;
    KitFileChooser* chooser = open(options);
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->promptButton()->isEnabled());
    // The places: home, Documents (it exists) and the root; Desktop and Downloads do not exist here.
    QStringList places;
    for (QAbstractButton* button : chooser->findChildren<QAbstractButton*>())
        if (button->toolTip().startsWith(QLatin1Char('/')))
            places << button->text();
    EXPECT_EQ(places, (QStringList{"主目录", "文稿", "根目录"}));
    for (QAbstractButton* button : chooser->findChildren<QAbstractButton*>())
        if (button->text() == QStringLiteral("文稿"))
            QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(chooser->folder(), home + QStringLiteral("/Documents"));
    EXPECT_TRUE(chooser->entries().empty());
    QTest::keyClick(chooser->field(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(chooser->folder(), home);
    QTest::keyClick(chooser->field(), Qt::Key_Return);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, home);
}

TEST_F(ChooserSheet, AWaitingChooserAnswersNoneWhenItsWindowGoes)
{
    auto* other = new QWidget;
    other->resize(800, 600);
    other->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other));
    QTimer::singleShot(0, other, [other] { other->deleteLater(); });
    FileChooserOptions options;
    options.rules.folders = true;
    EXPECT_EQ(runFileChooser(other, options), std::nullopt);

    // Answered: the waiting call returns what was chosen.
    QTimer::singleShot(0, &window, [this] {
        if (auto* chooser = qobject_cast<KitFileChooser*>(SheetHost::attachedSheet(&window)))
            chooser->confirm();
    });
    options.startFolder = projects();
    EXPECT_EQ(runFileChooser(&window, options), projects());
}

} // namespace
