// Where the samples go: the program folder, unless it is a system folder or may not be
// written to.
#include "app/samples_folder.h"

#include <QtTest>

// The choice is made from three inputs: the program's folder, whether it may be written to, and
// the documents folder. Since writability is passed in, a row can describe root's rights without
// the test running as root.
class SamplesFolderTest : public QObject {
    Q_OBJECT

private slots:
    void choice_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("documents");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("isProgramFolder");
        QTest::newRow("portable copy") << "/home/张三/quorvane" << true << "/home/张三/Documents"
                                       << "/home/张三/quorvane" << true;
        QTest::newRow("installed, as a user") << "/usr/bin" << false << "/home/张三/Documents"
                                              << "/home/张三/Documents" << false;
        // Being writable is not enough: root may write to /usr/bin, yet the samples still go to
        // the documents folder.
        QTest::newRow("installed, as root") << "/usr/bin" << true << "/root/Documents"
                                            << "/root/Documents" << false;
        QTest::newRow("under /opt") << "/opt/quorvane/bin" << true << "/home/u/文档"
                                    << "/home/u/文档" << false;
        QTest::newRow("a folder that may not be written") << "/srv/shared" << false << "/home/u/Documents"
                                                          << "/home/u/Documents" << false;
        // "/usr2/bin" shares its first letters with "/usr" but is not below it, so the comparison
        // must stop at whole folder names.
        QTest::newRow("only looks like /usr") << "/usr2/bin" << true << "/home/u/Documents"
                                              << "/usr2/bin" << true;
        // With nowhere else to go, the program folder is the answer even though it is a system
        // folder and not writable, and the flag says so.
        QTest::newRow("no documents folder") << "/usr/bin" << false << ""
                                             << "/usr/bin" << true;
    }

    void choice()
    {
        QFETCH(QString, program);
        QFETCH(bool, writable);
        QFETCH(QString, documents);
        QFETCH(QString, expected);
        QFETCH(bool, isProgramFolder);
        const quorvane::SamplesFolder chosen =
            quorvane::choose_samples_folder(program.toStdString(), writable, documents.toStdString());
        QCOMPARE(QString::fromStdString(chosen.path), expected);
        QCOMPARE(chosen.is_program_folder, isProgramFolder);
    }

    void systemFolders()
    {
        // The system folder itself counts, as does anything below it.
        QVERIFY(quorvane::is_system_folder("/usr"));
        QVERIFY(quorvane::is_system_folder("/usr/local/bin"));
        QVERIFY(quorvane::is_system_folder("/opt"));
        QVERIFY(!quorvane::is_system_folder("/usrlocal"));
        // The name counts at the start of the path only, not deeper inside it.
        QVERIFY(!quorvane::is_system_folder("/home/u/usr"));
        QVERIFY(!quorvane::is_system_folder("D:/工资"));
    }
};

QTEST_MAIN(SamplesFolderTest)
#include "samples_folder_test.moc"
