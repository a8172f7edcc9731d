// An observable text value: holds one text and keeps a bound label showing it. Window thread
// only; other threads go through GUI's bridged setters and readers.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>

namespace quorvane {

class TextVariable {
public:
    void set(const QString& text);
    QString get() const { return value_; }
    // The label shows the current value now and follows every later change.
    void bind(QLabel* label);

private:
    QString value_;
    QPointer<QLabel> label_;
};

}  // namespace quorvane
