// Qt's own texts follow the user's language: the file dialog a Chinese user meets speaks
// Chinese, and an English user's stays as Qt wrote it.
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "app/qt_translation.h"

class QtTranslationTest : public QObject {
    Q_OBJECT

private slots:
    void englishNeedsNone()
    {
        QVERIFY(!quorvane::load_qt_translation(QLocale(QLocale::English, QLocale::UnitedStates)));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    }

    // Run last: the translation stays installed.
    void theFileDialogSpeaksChineseToAChineseUser()
    {
        QVERIFY(quorvane::load_qt_translation(QLocale(QLocale::Chinese, QLocale::China)));
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        QStringList texts;
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            texts << label->text();
        }
        for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
            texts << button->text();
        }
        for (const QString& shown :
             {QStringLiteral("查找范围："), QStringLiteral("打开(&O)"), QStringLiteral("取消")}) {
            QVERIFY2(texts.contains(shown), qPrintable(texts.join('|')));
        }
        QVERIFY2(!texts.contains(QStringLiteral("Look in:")), qPrintable(texts.join('|')));
    }
};

QTEST_MAIN(QtTranslationTest)
#include "qt_translation_test.moc"
