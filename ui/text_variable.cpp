/*
 * Stores text before showing it, so a value set before bind() still appears.
 */
#include "ui/text_variable.h"

namespace quorvane {

void TextVariable::set(const QString& text)
{
    value_ = text;
    if (label_) {
        label_->setText(value_);
    }
}

void TextVariable::bind(QLabel* label)
{
    label_ = label;
    label_->setText(value_);
}

}  // namespace quorvane
