// Choosing the template and the table with a scripted open-file dialog: every answer gives
// one log line, a wrong ending asks again, only an accepted path reaches the field.
#include <memory>
#include <mutex>
#include <string>

#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QtTest>

#include "app/action.h"
#include "off_thread.h"

using quorvane::Action;
using quorvane::testing::run_off_window_thread;

namespace {

// The prompts also stand for "nothing chosen yet": a row whose answers end in a cancel expects its
// field to still show the prompt, and the chooser that was not used must keep its own.
const QString kWordPrompt = QStringLiteral("请选择 Word 文件路径");
const QString kExcelPrompt = QStringLiteral("请选择 Excel 文件路径");

}  // namespace

// A test fills answers_, runs a chooser through choose() and then compares what the stubbed dialog
// recorded with the log and the fields. init() builds a fresh window and controller for each row,
// so neither a choice nor a log line carries over from one row to the next.
class FileChoiceTest : public QObject {
    Q_OBJECT

private:
    // A QPointer turns null when the window is destroyed by someone else, so the delete in
    // cleanup() cannot hit a window that is already gone.
    QPointer<QMainWindow> root_;
    std::unique_ptr<Action> action_;
    // The dialog runs on the window's thread; the answers are handed out in order.
    QStringList answers_;
    // Both lists grow by one entry per dialog call, so their length tells how often the chooser
    // asked as well as what it passed.
    QStringList titles_;
    QList<QWidget*> parents_;

    // The log already holds show_str when a test begins. Cutting off that many characters leaves
    // the lines the test caused, which holds as long as nothing rewrites the start of the log.
    QString appended_log() const
    {
        const QString text = action_->gui.info_window->toPlainText();
        return text.mid(action_->gui.show_str.size());
    }

    // Blocks until the chooser has ended, while the event loop keeps serving the window operations
    // it asks for. A word other than "word" runs the Excel chooser.
    std::string choose(const QString& chooser)
    {
        std::string first_answer;
        // The lambda writes first_answer from the background thread. Reading it below is in order
        // because run_off_window_thread() joins that thread before it returns.
        const auto failure = run_off_window_thread(
            [&] { first_answer = chooser == "word" ? action_->func_word() : action_->func_excel(); });
        // An exception on the chooser's thread comes back as a pointer. Without the rethrow, the
        // test would go on with an empty path and blame the wrong thing.
        if (failure) {
            std::rethrow_exception(failure);
        }
        return first_answer;
    }

private slots:
    void init()
    {
        root_ = new QMainWindow;
        action_ = std::make_unique<Action>(root_);
        answers_.clear();
        titles_.clear();
        parents_.clear();
        // Once the script runs out, the stub answers with an empty path, which is a cancel. A
        // chooser that asks too often therefore ends instead of looping for ever, and the extra
        // entry in titles_ gives it away.
        action_->gui.file_dialog = [this](QWidget* parent, const QString& title) {
            titles_ << title;
            parents_ << parent;
            return answers_.isEmpty() ? QString() : answers_.takeFirst();
        };
    }

    void cleanup()
    {
        // The controller was built on the window, so it is destroyed while that window still
        // exists.
        action_.reset();
        delete root_.data();
    }

    // The answers are handed out in order within a single call of the chooser, and "lines" holds
    // one log line per answer, without line breaks.
    void answers_data()
    {
        QTest::addColumn<QString>("chooser");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("field");

        const QString word_ok = QStringLiteral("#选定的Word模板文件为:  ");
        const QString word_no = QStringLiteral("#不是WORD文件,请重新选择");
        const QString word_none = QStringLiteral("#未选择Word文件");
        const QString excel_ok = QStringLiteral("#选定的Excel文件为:  ");
        const QString excel_no = QStringLiteral("#不是Excel文件,请重新选择");
        const QString excel_none = QStringLiteral("#未选择Excel文件");

        QTest::newRow("word accepted") << "word" << QStringList{"D:/工资/模板.docx"}
                                       << QStringList{word_ok + "D:/工资/模板.docx"}
                                       << QStringLiteral("D:/工资/模板.docx");
        QTest::newRow("word cancelled") << "word" << QStringList{""} << QStringList{word_none} << kWordPrompt;
        QTest::newRow("word wrong then cancelled")
            << "word" << QStringList{"D:/a.doc", ""} << QStringList{word_no, word_none} << kWordPrompt;
        QTest::newRow("word two wrong then right")
            << "word" << QStringList{"D:/a.xlsx", "D:/b.dotx", "D:/c.docx"}
            << QStringList{word_no, word_no, word_ok + "D:/c.docx"} << QStringLiteral("D:/c.docx");
        // The ending is compared exactly, so "D:/A.DOCX" is refused just like ".docm". Four
        // refusals and a cancel make five lines.
        QTest::newRow("word endings differing in case or letters")
            << "word" << QStringList{"D:/A.DOCX", "D:/a.Docx", "D:/a.docm", "D:/a.docx.bak", ""}
            << QStringList{word_no, word_no, word_no, word_no, word_none} << kWordPrompt;
        // Only the end of the path counts: the dots in "报告.v2" and "合同.final" must not be taken
        // for an ending.
        QTest::newRow("word path with spaces, Chinese and dotted folders")
            << "word" << QStringList{"/home/用户 甲/报告.v2/合同.final.docx"}
            << QStringList{word_ok + "/home/用户 甲/报告.v2/合同.final.docx"}
            << QStringLiteral("/home/用户 甲/报告.v2/合同.final.docx");

        QTest::newRow("excel accepted") << "excel" << QStringList{"D:/工资/表.xlsx"}
                                        << QStringList{excel_ok + "D:/工资/表.xlsx"}
                                        << QStringLiteral("D:/工资/表.xlsx");
        QTest::newRow("excel cancelled") << "excel" << QStringList{""} << QStringList{excel_none} << kExcelPrompt;
        QTest::newRow("excel wrong then cancelled")
            << "excel" << QStringList{"D:/a.xls", ""} << QStringList{excel_no, excel_none} << kExcelPrompt;
        QTest::newRow("excel two wrong then right")
            << "excel" << QStringList{"D:/a.csv", "D:/a.docx", "D:/b.xlsx"}
            << QStringList{excel_no, excel_no, excel_ok + "D:/b.xlsx"} << QStringLiteral("D:/b.xlsx");
        QTest::newRow("excel endings differing in case or letters")
            << "excel" << QStringList{"D:/A.XLSX", "D:/a.xlsm", ""} << QStringList{excel_no, excel_no, excel_none}
            << kExcelPrompt;
    }

    void answers()
    {
        QFETCH(QString, chooser);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, lines);
        QFETCH(QString, field);
        answers_ = answers;
        const std::string first_answer = choose(chooser);

        // The chooser returns the first answer, not the accepted one. For "word two wrong then
        // right" that is "D:/a.xlsx", while the field ends up with "D:/c.docx".
        QCOMPARE(QString::fromStdString(first_answer), answers.front());
        // Three answers must give three dialogs with the same title; a chooser that gave up early
        // or asked once more would change the length.
        QCOMPARE(titles_, QStringList(answers.size(), QStringLiteral("选择文件")));
        for (QWidget* parent : parents_) {
            QCOMPARE(parent, root_.data());
        }
        QVERIFY(answers_.isEmpty());
        QCOMPARE(appended_log(), lines.join('\n') + '\n');
        const bool word = chooser == "word";
        QCOMPARE((word ? action_->gui.word_text : action_->gui.excel_text).get(), field);
        QCOMPARE((word ? action_->gui.word_change_window : action_->gui.excel_change_window)->text(), field);
        // The other chooser's field is never touched.
        QCOMPARE((word ? action_->gui.excel_text : action_->gui.word_text).get(), word ? kExcelPrompt : kWordPrompt);
    }

    void anEarlierChoiceStaysAfterACancelAndTheSameFileCanBeChosenAgain()
    {
        // Five answers serve four calls: the third call takes both "D:/a.pdf" and the cancel after
        // it, since a wrong ending asks again within the same call.
        answers_ = {"D:/模板.docx", "", "D:/a.pdf", "", "D:/模板.docx"};
        choose("word");
        choose("word");
        choose("word");
        choose("word");
        QCOMPARE(action_->gui.word_text.get(), QStringLiteral("D:/模板.docx"));
        QCOMPARE(appended_log(),
                 QStringLiteral("#选定的Word模板文件为:  D:/模板.docx\n"
                                "#未选择Word文件\n"
                                "#不是WORD文件,请重新选择\n"
                                "#未选择Word文件\n"
                                "#选定的Word模板文件为:  D:/模板.docx\n"));
    }
};

QTEST_MAIN(FileChoiceTest)
#include "file_choice_test.moc"
