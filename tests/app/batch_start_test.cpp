// quorvane::testing::utf8_path("开始") over real files: the paths come from the two fields, every record gives a
// document beside the template and two run-log lines, the paths go to standard output.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "app/action.h"
#include "formats/docx/document.h"
#include "off_thread.h"
#include "support/docx_fixture.h"
#include "support/table_fixture.h"
#include "support/zip_fixture.h"

using quorvane::Action;
using quorvane::testing::run_off_window_thread;
using quorvane::testing::TempDir;

namespace {

const QString kHyphens = QStringLiteral("#------------------------------\n");

QString progress(int count, int done)
{
    return QStringLiteral("#共需生成%1个替换后的新文件,已替换完成%2个，\n").arg(count).arg(done);
}

}  // namespace

class BatchStartTest : public QObject {
    Q_OBJECT

private:
    QPointer<QMainWindow> root_;
    std::unique_ptr<Action> action_;
    std::unique_ptr<TempDir> folder_;
    std::string template_path_;
    std::string table_path_;

    QString appended_log() const { return action_->gui.info_window->toPlainText().mid(action_->gui.show_str.size()); }

    std::string first_paragraph(const std::string& name) const
    {
        return quorvane::DocxDocument::open(folder_->file(name)).body_paragraphs().at(0).text();
    }

private slots:
    void init()
    {
        root_ = new QMainWindow;
        action_ = std::make_unique<Action>(root_);
        folder_ = std::make_unique<TempDir>();
        using namespace quorvane::testing;
        template_path_ = folder_->file("模板.v1.docx");
        write_binary_file(folder_->path() / quorvane::testing::utf8_path("模板.v1.docx"),
                          make_docx(paragraph_xml(run_xml("姓名：oo名称oo，金额oo金额oo"))));
        table_path_ = folder_->file("表.xlsx");
        write_table(table_path_, "替换信息",
                    text_rows({{"oo名称oo", "oo金额oo"}, {"李四", "300"}, {"王五", "400"}, {"赵六", "500"}}));
    }

    void cleanup()
    {
        action_.reset();
        delete root_.data();
        folder_.reset();
    }

    // What the controller adds to the batch run: the paths come from the two fields, the run
    // log goes to the panel with its prefix and the diagnostics to standard output. The
    // documents themselves are the batch run's own tests.
    void startTakesTheFieldsAndSendsTheLogToThePanel()
    {
        QVERIFY(!run_off_window_thread([&] {
            action_->gui.word_change_textshow(template_path_);
            action_->gui.excel_change_textshow(table_path_);
        }));
#ifndef _WIN32
        TempDir capture_folder;
        const std::string capture = capture_folder.file("stdout.txt");
        std::fflush(stdout);
        const int saved = dup(fileno(stdout));
        QVERIFY(std::freopen(capture.c_str(), "w", stdout) != nullptr);
#endif
        const auto failure = run_off_window_thread([&] { action_->func_start(); });
#ifndef _WIN32
        std::fflush(stdout);
        dup2(saved, fileno(stdout));
        close(saved);
        const std::string diagnostics = quorvane::testing::read_binary_file(capture);
        // The table path first, then the template path, each a whole line.
        QVERIFY(diagnostics.rfind(table_path_ + "\n" + template_path_ + "\n", 0) == 0);
#endif
        QVERIFY(!failure);
        QCOMPARE(appended_log(), progress(3, 1) + kHyphens + progress(3, 2) + kHyphens + progress(3, 3) + kHyphens);
        QCOMPARE(first_paragraph("模板-李四.docx"), std::string("姓名：李四，金额300"));
    }

    void theStartButtonRunsTheBatchOnABackgroundTask()
    {
        QVERIFY(!run_off_window_thread([&] {
            action_->gui.word_change_textshow(template_path_);
            action_->gui.excel_change_textshow(table_path_);
        }));
        action_->gui.Button_Serch->click();
        QTRY_VERIFY(appended_log().endsWith(progress(3, 3) + kHyphens));
        // A second press while nothing runs gives a second, complete run.
        action_->gui.Button_Serch->click();
        action_->gui.Button_Serch->click();
        QTRY_COMPARE(appended_log().count(kHyphens), 9);
        QCOMPARE(appended_log().count(progress(3, 3)), 3);
        QCOMPARE(first_paragraph("模板-赵六.docx"), std::string("姓名：赵六，金额500"));
    }

    void withThePromptsStillInTheFieldsTheRunFailsWithoutALogLine()
    {
        const auto failure = run_off_window_thread([&] { action_->func_start(); });
        QVERIFY(failure);
        QCOMPARE(appended_log(), QString());
        QCOMPARE(folder_->listing().size(), std::size_t{2});
    }
};

QTEST_MAIN(BatchStartTest)
#include "batch_start_test.moc"
