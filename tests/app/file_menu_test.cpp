// The File menu's commands and the program folder: the instructions text character for
// character, both samples written with their three log lines, and a folder that cannot be
// written.
#include <filesystem>
#include <memory>
#include <string>

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QtTest>

#include "app/action.h"
#include "app/program_folder.h"
#include "formats/errors.h"
#include "off_thread.h"
#include "samples/sample_files.h"
#include "support/zip_fixture.h"

using quorvane::Action;
using quorvane::testing::run_off_window_thread;
using quorvane::testing::TempDir;

namespace {

// The "#" in front and the line break behind are not part of this text: instructions() adds them,
// so an entry in the log ends with two line breaks. Any change to the program's wording or spacing
// has to be repeated here.
const QString kInstructions = QStringLiteral(
    "\n"
    "本程序的功能是：批量将Execl中自定义的任意字段在Word替换。\n"
    "主要是以下几个步骤：\n"
    "1、建立Excel替换字段信息，可以任意多个字段。\n"
    "2、建立Word模板，模板中已经定义好了需要替换的字段。\n"
    "\n"
    "运行模拟：\n"
    "1、Word模板已经做好，其中有3处需要批量替换（比如工资表），分别是姓名，表格中的金额，落款日期（建议使用标记符号，如oo名称oo）\n"
    "2、在Excel信息表中，第一行表头，放置以上oo名称oo，oo金额oo，oo落款日期oo字段名称，下方对应填写李四，王五，300，400，5月1日，5月1日等\n"
    "\n"
    "至此，程序就可以运行了。运行后分别生成Word模板文件名+后缀首列信息的文件。对应以上就是：Word模板-李四，Word模板-王五\n"
    "\n"
    "注意：\n"
    "1、标识符，用不用都可以，使用的话更容易对Word进行排版，比如oo关键字oo,aa关键字aa\n"
    "2、excel的第一列将作为生成后的后缀名称，可以用序号标识也可以。如12345。\n"
    "3、为了保证字符替换无误，默认仅对WORD中的一层表格适用。表格中嵌套的表格替换信息不一定准确。\n"
    "4、WORD中可以设置格式，颜色字体等。替换后不影响其格式。\n"
    "5、EXCEL中的标识字符如果在WORD没有，则不进行任何操作\n"
    "6、WORD模板和EXCEL模板仅是示例，可以自行制作复核要求的模板。\n"
    "*1*但是EXCEL表格的A1单元格必须使用“oo名称oo”，工作表名（非工作薄）必须为“替换信息”，如示例所示\n"
    "*2*但是EXCEL表格的A1单元格必须使用“oo名称oo”，工作表名（非工作薄）必须为“替换信息”，如示例所示\n"
    "*3*但是EXCEL表格的A1单元格必须使用“oo名称oo”，工作表名（非工作薄）必须为“替换信息”，如示例所示\n"
    "                                  重要的事情说3遍\n");

// These two lines are expected while out_path_is_program_folder keeps its starting value. When it
// is false, the program names the folder instead, as
// samplesOutsideTheProgramFolderNameTheirFolder() checks.
const QString kTemplateDone = QStringLiteral("#已完成示例word模板，在本程序的根目录下\n");
const QString kTableDone = QStringLiteral("#已完成示例excel替换信息表，在本程序的根目录下\n");

}  // namespace

// The tests call the controller's commands on a background thread, or trigger the menu entry, and
// then compare the log and the folder's contents. Those that write samples first point out_path at
// a temporary folder, so nothing lands beside the test program. programFolder() needs no window
// and checks the path functions alone.
class FileMenuTest : public QObject {
    Q_OBJECT

private:
    QPointer<QMainWindow> root_;
    std::unique_ptr<Action> action_;

    // The log starts with show_str; what follows it is what the commands of this test have added.
    QString appended_log() const { return action_->gui.info_window->toPlainText().mid(action_->gui.show_str.size()); }

private slots:
    void init()
    {
        root_ = new QMainWindow;
        action_ = std::make_unique<Action>(root_);
    }

    void cleanup()
    {
        // The controller goes first, while the window it was built on still exists. The window may
        // already be null here, and deleting null does nothing.
        action_.reset();
        delete root_.data();
    }

    // "invocation" is the path the program was started with, and "separator" the character that
    // divides its folders. The last two columns are the sample paths built from the folder that
    // was found.
    void programFolder_data()
    {
        QTest::addColumn<QString>("invocation");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("template_path");
        QTest::addColumn<QString>("table_path");
        // The file name is joined with "//" whatever the separator is, and the folder is not
        // tidied up: "D:\tools" becomes "D:\tools//示例word模板.docx".
        QTest::newRow("folder on a drive")
            << "D:\\tools\\app.exe" << QChar('\\') << "D:\\tools" << QStringLiteral("D:\\tools//示例word模板.docx")
            << QStringLiteral("D:\\tools//示例excel替换信息表.xlsx");
        // The cut falls before the last separator, so "D:\app.exe" leaves "D:" without a
        // backslash.
        QTest::newRow("root folder of a drive")
            << "D:\\app.exe" << QChar('\\') << "D:" << QStringLiteral("D://示例word模板.docx")
            << QStringLiteral("D://示例excel替换信息表.xlsx");
        QTest::newRow("relative") << "tools\\app.exe" << QChar('\\') << "tools"
                                  << QStringLiteral("tools//示例word模板.docx")
                                  << QStringLiteral("tools//示例excel替换信息表.xlsx");
        QTest::newRow("spaces and Chinese kept")
            << QStringLiteral("C:\\我的 工具\\程序 1.exe") << QChar('\\') << QStringLiteral("C:\\我的 工具")
            << QStringLiteral("C:\\我的 工具//示例word模板.docx")
            << QStringLiteral("C:\\我的 工具//示例excel替换信息表.xlsx");
        // Without a separator there is no folder to cut out, and "." takes its place. An empty
        // folder would turn the sample path into one that starts at the root.
        QTest::newRow("bare name is the working folder")
            << "app.exe" << QChar('\\') << "." << QStringLiteral(".//示例word模板.docx")
            << QStringLiteral(".//示例excel替换信息表.xlsx");
        QTest::newRow("executable's folder") << "/opt/quorvane/quorvane" << QChar('/') << "/opt/quorvane"
                                             << QStringLiteral("/opt/quorvane//示例word模板.docx")
                                             << QStringLiteral("/opt/quorvane//示例excel替换信息表.xlsx");
        // Cutting "/quorvane" before its last separator would leave nothing, so "/" is kept.
        // Joined with "//", this gives three slashes in a row.
        QTest::newRow("root folder is never empty")
            << "/quorvane" << QChar('/') << "/" << QStringLiteral("///示例word模板.docx")
            << QStringLiteral("///示例excel替换信息表.xlsx");
    }

    void programFolder()
    {
        QFETCH(QString, invocation);
        QFETCH(QChar, separator);
        QFETCH(QString, folder);
        QFETCH(QString, template_path);
        QFETCH(QString, table_path);
        // The separator is an argument, so the rows with backslashes can be checked on a system
        // that uses forward slashes.
        const std::string found = quorvane::program_folder(invocation.toStdString(), separator.toLatin1());
        QCOMPARE(QString::fromStdString(found), folder);
        QCOMPARE(QString::fromStdString(quorvane::sample_template_path(found)), template_path);
        QCOMPARE(QString::fromStdString(quorvane::sample_table_path(found)), table_path);
    }

    // This reads out_path straight after init(), before anything has replaced the value the
    // controller set for itself.
    void theControllerStartsWithTheExecutablesFolder()
    {
        QCOMPARE(QString::fromStdString(action_->out_path), QCoreApplication::applicationDirPath());
    }

    void instructions_data()
    {
        QTest::addColumn<int>("times");
        QTest::newRow("once") << 1;
        QTest::newRow("twice, two copies") << 2;
    }

    void instructions()
    {
        QFETCH(int, times);
        QVERIFY(!run_off_window_thread([&] {
            for (int i = 0; i < times; ++i) {
                // The command runs off the window's thread, as commands do in the program, while
                // the event loop carries out its log output.
                action_->open_shuoming();
            }
        }));
        // A second call must add a second copy below the first rather than replace it, so for two
        // calls the expected text is built up twice.
        QString expected;
        for (int i = 0; i < times; ++i) {
            expected += "#" + kInstructions + "\n";
        }
        QCOMPARE(appended_log(), expected);
    }

    void samplesAreWrittenWithThreeLines_data()
    {
        QTest::addColumn<int>("times");
        QTest::newRow("fresh folder") << 1;
        QTest::newRow("again, replacing both") << 2;
    }

    void samplesAreWrittenWithThreeLines()
    {
        QFETCH(int, times);
        TempDir folder;
        // From here on the samples go to the temporary folder instead of the folder of the test
        // executable.
        action_->out_path = folder.folder();
        QVERIFY(!run_off_window_thread([&] {
            for (int i = 0; i < times; ++i) {
                action_->make_muban();
            }
        }));
        const QString path_line =
            "#" + QString::fromStdString(folder.folder()) + QStringLiteral("//示例word模板.docx\n");
        // One run logs the path of the template, then both completion lines, in that order. The
        // second row expects these three lines twice, so replacing existing samples reads the same
        // as writing them afresh.
        QCOMPARE(appended_log(), (path_line + kTemplateDone + kTableDone).repeated(times));
        // Both files, whole, and no temporary file left beside them.
        QCOMPARE(folder.listing(), (std::vector<std::string>{"示例excel替换信息表.xlsx", "示例word模板.docx"}));
        // A .docx is a ZIP package. Finding the main document part in it shows that the file can
        // be read as a package, which its name in the folder alone would not.
        const auto word_parts = quorvane::testing::zip_entry_names(
            quorvane::testing::read_binary_file(folder.path() / quorvane::testing::utf8_path("示例word模板.docx")));
        QVERIFY(std::find(word_parts.begin(), word_parts.end(), "word/document.xml") != word_parts.end());
        const auto table_parts = quorvane::testing::zip_entry_names(quorvane::testing::read_binary_file(
            folder.path() / quorvane::testing::utf8_path("示例excel替换信息表.xlsx")));
        QVERIFY(std::find(table_parts.begin(), table_parts.end(), "xl/workbook.xml") != table_parts.end());
    }

    // Installed programs write the samples into the documents folder, made when missing; the
    // completion lines say where they are.
    void samplesOutsideTheProgramFolderNameTheirFolder()
    {
        TempDir home;
        const std::string documents = home.file("文档");
        action_->out_path = documents;
        // Changing out_path alone would keep the wording about the program's root folder; this
        // flag is what makes the completion lines name the folder.
        action_->out_path_is_program_folder = false;
        QVERIFY(!run_off_window_thread([&] { action_->make_muban(); }));
        QCOMPARE(appended_log(),
                 "#" + QString::fromStdString(documents) + QStringLiteral("//示例word模板.docx\n") + "#" +
                     QStringLiteral("已完成示例word模板，在") + QString::fromStdString(documents) +
                     QStringLiteral("目录下\n") + "#" + QStringLiteral("已完成示例excel替换信息表，在") +
                     QString::fromStdString(documents) + QStringLiteral("目录下\n"));
        // The listing is taken from the inner folder, so samples written one level too high would
        // not be found.
        QCOMPARE(quorvane::testing::TempDir::listing_of(home.path() / quorvane::testing::utf8_path("文档")),
                 (std::vector<std::string>{"示例excel替换信息表.xlsx", "示例word模板.docx"}));
    }

    void theMenuEntryWritesTheSamples()
    {
        TempDir folder;
        action_->out_path = folder.folder();
        // The entry is found by its position: the samples command has to stay first in the File
        // menu, or this triggers another command.
        action_->gui.fileMenu->actions().at(0)->trigger();
        // The wait runs the event loop until the last of the three lines has arrived. It stands
        // for the end of the command, so the folder is listed only afterwards.
        QTRY_VERIFY(appended_log().endsWith(kTableDone));
        QCOMPARE(folder.listing().size(), std::size_t{2});
    }

    void aFolderThatCannotBeWrittenKeepsOnlyThePathLine()
    {
        TempDir folder;
        // An ordinary file takes the place of the folder. Writing below it fails whatever rights
        // the user has, which a read-only folder would not ensure for root.
        quorvane::testing::write_binary_file(folder.path() / "not-a-folder", "x");
        action_->out_path = folder.file("not-a-folder");
        const auto failure = run_off_window_thread([&] { action_->make_muban(); });
        // This check has to come before the rethrow: rethrowing a null exception pointer is
        // undefined.
        QVERIFY(failure);
        // The flag stays false for a foreign exception type, which the second handler swallows, so
        // the verdict is given below as an ordinary test failure.
        bool typed_failure = false;
        try {
            std::rethrow_exception(failure);
        } catch (const quorvane::Error&) {
            typed_failure = true;
        } catch (...) {
        }
        QVERIFY(typed_failure);
        // The path line is logged before the write is tried, so it stays, while neither completion
        // line may follow.
        QCOMPARE(appended_log(),
                 "#" + QString::fromStdString(folder.file("not-a-folder")) + QStringLiteral("//示例word模板.docx\n"));
        // The failed attempt must leave no temporary file behind and must not replace the file
        // that was in the way.
        QCOMPARE(folder.listing(), std::vector<std::string>{"not-a-folder"});
    }
};

QTEST_MAIN(FileMenuTest)
#include "file_menu_test.moc"
