// The check window as a user meets it: files chosen through the main window's dialog or
// dropped onto the window, "检查" listing the findings in Chinese, "修复模板" writing the
// mended copy beside the template and never over an existing file.
#include <cstdlib>
#include <memory>
#include <string>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QtTest>

#include "app/off_thread.h"
#include "checker/check_action.h"
#include "support/docx_fixture.h"
#include "support/table_fixture.h"
#include "support/zip_fixture.h"

using quorvane::CheckAction;
using quorvane::testing::paragraph_xml;
using quorvane::testing::run_off_window_thread;
using quorvane::testing::run_xml;
using quorvane::testing::TempDir;

namespace {

// As long as no file is chosen, a field shows its prompt; the tests read that as "empty".
const QString kWordPrompt = QStringLiteral("请选择 Word 文件路径");
const QString kExcelPrompt = QStringLiteral("请选择 Excel 文件路径");
// A check without findings shows this text twice, as the single row of the list and as the status.
const QString kNothingFound = QStringLiteral("没有发现问题");

// "oo名称oo" as a Chinese input method leaves it: the Chinese letters in a run of their own
// that differs from its neighbours only by the east-Asian hint.
const std::string kInputMethodSplit =
    paragraph_xml(run_xml("oo") + run_xml("名称", R"(<w:rFonts w:hint="eastAsia"/>)") + run_xml("oo"));
// Here the middle run is really bold. Joining the runs would change how the text looks, so this
// split is reported but cannot be mended.
const std::string kBoldSplit = paragraph_xml(run_xml("oo") + run_xml("名称", "<w:b/>") + run_xml("oo"));
const std::string kWholeKey = paragraph_xml(run_xml("oo名称oo"));

// The line names the paragraph, counted from 1, the key, the reason it is not found and whether it
// can be mended, and then quotes the text.
const QString kMendableLine =
    QStringLiteral("第1段：“oo名称oo”被分在几段文字里，运行找不到它（各段只差看不见的格式，可以修复）：“oo名称oo”");

// The fixtures work with UTF-8 strings and the widgets with QString; this converts the first into
// the second.
QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

// A typical test writes a template and a table, chooses or drops them, presses the check button
// and reads the list, the status line and the state of the mend button. The buttons start work
// that ends later, so the tests wait for a visible result before they look further. The scripted
// dialog shares answers_ and titles_ with the tests.
class CheckWindowTest : public QObject {
    Q_OBJECT

private:
    QPointer<QMainWindow> root_;
    std::unique_ptr<CheckAction> action_;
    // The files of one test live here; init() makes a new folder each time, so a mended copy from
    // one test cannot get in the way of another.
    std::unique_ptr<TempDir> dir_;
    QStringList answers_;
    QStringList titles_;

    // Returns the rows from top to bottom, so comparing the result checks their order too.
    QStringList list_lines() const
    {
        QStringList lines;
        for (int i = 0; i < action_->gui.findings_window->count(); ++i) {
            lines << action_->gui.findings_window->item(i)->text();
        }
        return lines;
    }

    // The template 模板.docx with `body` and the table 表.xlsx with a name column and one row.
    void write_pair(const std::string& body, const std::string& sheet = "替换信息")
    {
        quorvane::testing::write_binary_file(dir_->file("模板.docx"), quorvane::testing::make_docx(body));
        // One header cell with the key and one record: the smallest table that a template with
        // "oo名称oo" fits. Passing another sheet name makes a table the run refuses.
        quorvane::testing::write_table(dir_->file("表.xlsx"), sheet,
                                       quorvane::testing::text_rows({{"oo名称oo"}, {"张三"}}));
    }

    // Both files chosen the way a user does: each button, then the dialog's answer.
    void choose_through_dialog(const std::string& word, const std::string& excel)
    {
        // The script is replaced just before the click, so it holds exactly the one answer this
        // dialog is to receive.
        answers_ = {q(word)};
        action_->gui.b2->click();
        // The wait has to end before answers_ is overwritten: a Word chooser that was still asking
        // would otherwise be handed the Excel path.
        QTRY_COMPARE(action_->gui.word_change_window->text(), q(word));
        answers_ = {q(excel)};
        action_->gui.b1->click();
        QTRY_COMPARE(action_->gui.excel_change_window->text(), q(excel));
    }

    // Drops `paths` onto the window as a file manager does; whether the window took the drag.
    bool drop(const QStringList& paths)
    {
        // Both events below keep just a pointer to this object, so it has to outlive them.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths) {
            urls << QUrl::fromLocalFile(path);
        }
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // sendEvent() delivers the event before it returns, so whether the window accepted it can
        // be read on the next line.
        QCoreApplication::sendEvent(root_, &enter);
        // A drag that was refused on entry is never followed by a drop, so none is sent here
        // either.
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(root_, &dropped);
        return dropped.isAccepted();
    }

    // Expects an empty list beforehand. Rows left over from an earlier check would satisfy the
    // wait at once, and the test would read old findings.
    void press_check_and_wait()
    {
        action_->gui.Button_check->click();
        // A clean pair ends this wait as well, because "nothing found" is a row of its own.
        QTRY_VERIFY(action_->gui.findings_window->count() > 0);
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<TempDir>();
        root_ = new QMainWindow;
        action_ = std::make_unique<CheckAction>(root_);
        answers_.clear();
        titles_.clear();
        action_->gui.file_dialog = [this](QWidget* parent, const QString& title) {
            titles_ << title;
            // The dialog is modal for the check window, as the main window's is for it.
            return parent == root_.data() && !answers_.isEmpty() ? answers_.takeFirst() : QString();
        };
    }

    void cleanup()
    {
        // The controller goes first, then the window it was built on, and the folder last, after
        // everything that may still refer to its files.
        action_.reset();
        delete root_.data();
        dir_.reset();
    }

    void startsWithItsTitleThePromptsAndNoMend()
    {
        QCOMPARE(root_->windowTitle(), QStringLiteral("Excel-Quorvane 模板检查"));
        QCOMPARE(action_->gui.word_change_window->text(), kWordPrompt);
        QCOMPARE(action_->gui.excel_change_window->text(), kExcelPrompt);
        QCOMPARE(action_->gui.b2->text(), QStringLiteral("选择 Word文件"));
        QCOMPARE(action_->gui.b1->text(), QStringLiteral("选择Excel文件"));
        QCOMPARE(action_->gui.Button_check->text(), QStringLiteral("检查"));
        QCOMPARE(action_->gui.Button_mend->text(), QStringLiteral("修复模板"));
        // There is nothing to mend before a check has found a split that can be joined, so the
        // button starts disabled.
        QVERIFY(!action_->gui.Button_mend->isEnabled());
        QCOMPARE(action_->gui.findings_window->count(), 0);
        QVERIFY(root_->acceptDrops());
    }

    // The whole window, frame aside, lies on the screen's free part, centred there.
    void sitsInTheMiddleOfTheScreen()
    {
        // The position is read once the window is really on the screen; before that, its geometry
        // need not be final.
        root_->show();
        QVERIFY(QTest::qWaitForWindowExposed(root_));
        const QRect available = root_->screen()->availableGeometry();
        const QRect window = root_->geometry();
        QVERIFY2(available.contains(window),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                                .arg(window.x())
                                .arg(window.y())
                                .arg(window.width())
                                .arg(window.height())
                                .arg(available.width())
                                .arg(available.height())));
        // Centres are whole pixels, so rounding can shift them by one. On a screen 1920 wide the
        // centre is 959, while a window 801 wide that starts at 560 has its centre at 960.
        QVERIFY(std::abs(window.center().x() - available.center().x()) <= 1);
        QVERIFY(std::abs(window.center().y() - available.center().y()) <= 1);
    }

    // "word" selects the chooser, "answers" is handed out within one call, and "status" is the
    // message left standing at the end.
    void choosing_data()
    {
        QTest::addColumn<bool>("word");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("status");

        QTest::newRow("template") << true << QStringList{"D:/工资/模板.docx"} << QStringLiteral("D:/工资/模板.docx")
                                  << QStringLiteral("选定的Word模板文件为:  D:/工资/模板.docx");
        // Two refused endings come before the accepted one. The status shows one message at a
        // time, so just the last of the three can be checked.
        QTest::newRow("template after other endings")
            << true << QStringList{"D:/A.DOCX", "D:/a.xlsx", "D:/b.docx"} << QStringLiteral("D:/b.docx")
            << QStringLiteral("选定的Word模板文件为:  D:/b.docx");
        QTest::newRow("template cancelled after another ending")
            << true << QStringList{"D:/a.doc", ""} << kWordPrompt << QStringLiteral("未选择Word文件");
        QTest::newRow("table") << false << QStringList{"D:/a.xlsm", "D:/表.xlsx"} << QStringLiteral("D:/表.xlsx")
                               << QStringLiteral("选定的Excel文件为:  D:/表.xlsx");
        QTest::newRow("table cancelled") << false << QStringList{""} << kExcelPrompt
                                         << QStringLiteral("未选择Excel文件");
    }

    // The main window's dialog title and ending rule: another ending asks again.
    void choosing()
    {
        QFETCH(bool, word);
        QFETCH(QStringList, answers);
        QFETCH(QString, field);
        QFETCH(QString, status);
        answers_ = answers;
        // The choosers are called directly instead of through their buttons, so the test knows
        // that they have ended and needs no timed wait.
        const auto failure = run_off_window_thread([&] { word ? action_->func_word() : action_->func_excel(); });
        QVERIFY(!failure);
        QVERIFY(answers_.isEmpty());
        // One dialog per answer: with the empty script checked above, this rules out both a
        // missing question and an extra one.
        QCOMPARE(titles_, QStringList(answers.size(), QStringLiteral("选择文件")));
        QCOMPARE((word ? action_->gui.word_change_window : action_->gui.excel_change_window)->text(), field);
        // Choosing one file must leave the other field at its prompt.
        QCOMPARE((word ? action_->gui.excel_change_window : action_->gui.word_change_window)->text(),
                 word ? kExcelPrompt : kWordPrompt);
        QCOMPARE(action_->gui.status_label->text(), status);
    }

    void checkWantsBothFiles()
    {
        // Nothing has been chosen since init(), so the check can only ask for the files; it must
        // not put a row in the list.
        action_->gui.Button_check->click();
        QTRY_COMPARE(action_->gui.status_label->text(), QStringLiteral("请先选择 Word 模板和 Excel 替换信息表"));
        QCOMPARE(action_->gui.findings_window->count(), 0);
    }

    // "mendable" is the state expected of the mend button after the check. A line that ends in a
    // colon is compared as a beginning only.
    void findings_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("mendable");

        QTest::newRow("input-method split") << q(kInputMethodSplit) << "替换信息" << QStringList{kMendableLine} << true;
        QTest::newRow("bold split") << q(kBoldSplit) << "替换信息"
                                    << QStringList{QStringLiteral(
                                           "第1段：“oo名称oo”被分在几段文字里，运行找不到它（各段格式确有不同，"
                                           "不能自动修复）：“oo名称oo”")}
                                    << false;
        QTest::newRow("clean pair") << q(kWholeKey) << "替换信息" << QStringList{kNothingFound} << false;
        // The run stops before its first document: that comes first, as the run words it.
        QTest::newRow("no sheet 替换信息")
            << q(kWholeKey) << "Sheet1" << QStringList{QStringLiteral("运行会在第一份文档之前停止：")} << false;
    }

    void findings()
    {
        QFETCH(QString, body);
        QFETCH(QString, sheet);
        QFETCH(QStringList, lines);
        QFETCH(bool, mendable);
        write_pair(body.toStdString(), sheet.toStdString());
        choose_through_dialog(dir_->file("模板.docx"), dir_->file("表.xlsx"));
        press_check_and_wait();

        const QStringList listed = list_lines();
        // This must come before the loop: on a mismatch QCOMPARE leaves the test, so the index
        // below stays within both lists.
        QCOMPARE(listed.size(), lines.size());
        for (int i = 0; i < lines.size(); ++i) {
            // A failure's own description follows the check's words; the rest is compared whole.
            QVERIFY2(lines[i].endsWith(QStringLiteral("：")) ? listed[i].startsWith(lines[i]) : listed[i] == lines[i],
                     qPrintable(listed[i]));
        }
        // The loop compared just the beginning of this row, so the part that follows is checked
        // here: it has to name the sheet that is missing.
        if (sheet != QStringLiteral("替换信息")) {
            QVERIFY(listed.front().contains(QStringLiteral("替换信息")));
        }
        QCOMPARE(action_->gui.Button_mend->isEnabled(), mendable);
        // The fixed count of one fits because each row of findings_data() that is not clean lists
        // exactly one line.
        QCOMPARE(action_->gui.status_label->text(),
                 lines == QStringList{kNothingFound} ? kNothingFound : QStringLiteral("发现1个问题，见上面的列表"));
    }

    // The whole road: check, mend, and the mended template checks clean; the template itself
    // stays as it was.
    void mendWritesTheCopyBesideTheTemplateAndItChecksClean()
    {
        write_pair(kInputMethodSplit);
        // The bytes are kept from before the mend, to show at the end that the template was read
        // but not rewritten.
        const std::string original = quorvane::testing::read_binary_file(dir_->file("模板.docx"));
        choose_through_dialog(dir_->file("模板.docx"), dir_->file("表.xlsx"));
        press_check_and_wait();
        QCOMPARE(list_lines(), QStringList{kMendableLine});
        QVERIFY(action_->gui.Button_mend->isEnabled());

        // The mark goes between the name and its ending: "模板.docx" becomes "模板.已修复.docx" in the
        // same folder, and can be chosen as a template itself.
        const std::string mended = dir_->file("模板.已修复.docx");
        const QString mended_line = QStringLiteral("已修复1处被分开的标记，修复后的模板：") + q(mended);
        action_->gui.Button_mend->click();
        // The status line serves as the signal that the mend has ended; the list, the button and
        // the file are looked at after it.
        QTRY_COMPARE(action_->gui.status_label->text(), mended_line);
        // The result is added below the finding, which stays in the list.
        QCOMPARE(list_lines(), (QStringList{kMendableLine, mended_line}));
        // The finding has been dealt with, so the same mend cannot be started twice.
        QVERIFY(!action_->gui.Button_mend->isEnabled());
        QVERIFY(QFileInfo::exists(q(mended)));
        QCOMPARE(quorvane::testing::read_binary_file(dir_->file("模板.docx")), original);

        // A new choice clears the findings of the old pair.
        answers_ = {q(mended)};
        action_->gui.b2->click();
        QTRY_COMPARE(action_->gui.word_change_window->text(), q(mended));
        // The empty list matters for the next step too: press_check_and_wait() would otherwise
        // return on the old rows. The table was not chosen again and still belongs to the pair.
        QCOMPARE(action_->gui.findings_window->count(), 0);
        press_check_and_wait();
        // The runs that were apart are now one piece of text that holds the whole key, so the
        // checker finds it.
        QCOMPARE(list_lines(), QStringList{kNothingFound});
        QVERIFY(!action_->gui.Button_mend->isEnabled());
    }

    void mendNeverReplacesAnExistingCopy()
    {
        write_pair(kInputMethodSplit);
        const std::string mended = dir_->file("模板.已修复.docx");
        // The content is not a document at all, so overwriting it in any way would show when the
        // bytes are compared below.
        quorvane::testing::write_binary_file(mended, "the user's own file");
        choose_through_dialog(dir_->file("模板.docx"), dir_->file("表.xlsx"));
        press_check_and_wait();
        action_->gui.Button_mend->click();
        // The refusal names the full path of the file in the way, and appears in the status line
        // and as a row below the finding.
        const QString refused =
            QStringLiteral("没有修复：已有文件") + q(mended) + QStringLiteral("，请先把它移走或改名");
        QTRY_COMPARE(action_->gui.status_label->text(), refused);
        QCOMPARE(list_lines(), (QStringList{kMendableLine, refused}));
        QCOMPARE(quorvane::testing::read_binary_file(mended), std::string("the user's own file"));
    }

    // An empty "word" or "excel" means that this field keeps its prompt. "status" is the beginning
    // of the message, since the path that follows it differs from run to run.
    void dropping_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("excel");
        QTest::addColumn<QString>("status");

        // The table comes first in the drop, yet the files are sorted by their endings and the
        // status speaks of the template.
        QTest::newRow("both, in either order") << QStringList{"表.xlsx", "模板.docx"} << "模板.docx"
                                               << "表.xlsx" << QStringLiteral("选定的Word模板文件为:  ");
        QTest::newRow("the table alone") << QStringList{"表.xlsx"} << ""
                                         << "表.xlsx" << QStringLiteral("选定的Excel文件为:  ");
        // The endings are compared exactly here as well: "A.DOCX" and "旧表.xls" count as other
        // files, just like "说明.txt".
        QTest::newRow("other endings only") << QStringList{"说明.txt", "A.DOCX", "旧表.xls"} << ""
                                            << "" << QStringLiteral("拖入的文件既不是 .docx 也不是 .xlsx 文件，未选择");
    }

    void dropping()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, word);
        QFETCH(QString, excel);
        QFETCH(QString, status);
        QStringList paths;
        for (const QString& name : names) {
            // The paths are only names: this test writes no files under them, so the ending alone
            // decides where a dropped path goes.
            paths << q(dir_->file(name.toStdString()));
        }
        // The drop is taken even when no file fits. The window then says so in its status line
        // instead of refusing the drag.
        QVERIFY(drop(paths));
        const auto path_of = [&](const QString& name) { return q(dir_->file(name.toStdString())); };
        QCOMPARE(action_->gui.word_change_window->text(), word.isEmpty() ? kWordPrompt : path_of(word));
        QCOMPARE(action_->gui.excel_change_window->text(), excel.isEmpty() ? kExcelPrompt : path_of(excel));
        QVERIFY2(action_->gui.status_label->text().startsWith(status), qPrintable(action_->gui.status_label->text()));
    }

    // Dropped files are checked like chosen ones.
    void droppedFilesAreChecked()
    {
        write_pair(kInputMethodSplit);
        // The real files exist this time, so the check can run straight after the drop without
        // either dialog.
        QVERIFY(drop({q(dir_->file("模板.docx")), q(dir_->file("表.xlsx"))}));
        press_check_and_wait();
        QCOMPARE(list_lines(), QStringList{kMendableLine});
    }

    void aDragWithoutFilesIsNotTaken()
    {
        QMimeData data;
        // The drag carries text but no file addresses. Even though the text is a key, the window
        // must turn it away on entry, before any drop.
        data.setText(QStringLiteral("oo名称oo"));
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(root_, &enter);
        QVERIFY(!enter.isAccepted());
    }
};

QTEST_MAIN(CheckWindowTest)
#include "check_window_test.moc"
