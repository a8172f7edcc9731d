// Exit while "开始" is writing documents: the program may end at once, and what it leaves
// behind is only whole documents, never a truncated one or a stray temporary file.
// Runs in a process of its own because, like the program, it ends with the batch task still
// parked at its next save.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "app/action.h"
#include "app/program_exit.h"
#include "formats/file_system.h"
#include "off_thread.h"
#include "support/docx_fixture.h"
#include "support/package_check.h"
#include "support/table_fixture.h"
#include "support/zip_fixture.h"

using quorvane::Action;
using quorvane::testing::TempDir;

namespace {

constexpr int kRecords = 3000;

int documents_in(const TempDir& folder)
{
    int documents = 0;
    for (const std::string& name : folder.listing()) {
        documents += name.ends_with(".docx") && name != "模板.docx";
    }
    return documents;
}

}  // namespace

class ExitDuringRunTest : public QObject {
    Q_OBJECT

private slots:
    void exitDuringALongRunLeavesOnlyWholeDocuments()
    {
        // Never destroyed: the process ends with the batch task still holding them.
        auto* folder = new TempDir;
        QPointer<QMainWindow> root = new QMainWindow;
        auto* action = new Action(root);

        using namespace quorvane::testing;
        const std::string template_path = folder->file("模板.docx");
        std::string body;
        for (int paragraph = 0; paragraph < 200; ++paragraph) {
            body += paragraph_xml(run_xml("第" + std::to_string(paragraph) + "段，姓名：oo名称oo"));
        }
        write_binary_file(folder->path() / quorvane::testing::utf8_path("模板.docx"), make_docx(body));
        TableRows rows = text_rows({{"oo名称oo"}});
        for (int record = 0; record < kRecords; ++record) {
            rows.push_back({std::string("客户") + std::to_string(record)});
        }
        write_table(folder->file("表.xlsx"), "替换信息", rows);
        QVERIFY(!run_off_window_thread([&] {
            action->gui.word_change_textshow(template_path);
            action->gui.excel_change_textshow(folder->file("表.xlsx"));
        }));

        action->gui.Button_Serch->click();
        QTRY_VERIFY_WITH_TIMEOUT(documents_in(*folder) >= 5, 60000);
        action->gui.Button_quit->click();
        QTRY_VERIFY_WITH_TIMEOUT(root.isNull(), 10000);

        // What the program does once its event loop has returned.
        quorvane::settle_saves_for_exit();

        const int written = documents_in(*folder);
        QVERIFY(written < kRecords);
        for (const std::string& name : folder->listing()) {
            QVERIFY2(!quorvane::is_temporary_name(name), name.c_str());
            if (name.ends_with(".docx")) {
                const auto problems = package_problems(read_binary_file(folder->file(name)));
                QVERIFY2(problems.empty(), (name + ": " + (problems.empty() ? "" : problems.front())).c_str());
            }
        }
        // The parked task never touches the folder again.
        std::filesystem::remove_all(folder->path());
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ExitDuringRunTest test;
    const int failures = QTest::qExec(&test, argc, argv);
    quorvane::end_process(failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE);
}

#include "exit_during_run_test.moc"
