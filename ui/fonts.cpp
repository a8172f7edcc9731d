#include "ui/fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

namespace quorvane {

QFont song_font(int point_size)
{
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                      QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei"),
                      QStringLiteral("Source Han Serif SC")});
    font.setPointSize(point_size);
    return font;
}

QFont plain_text_font()
{
    // Named rather than asked of the system, whose answer follows the locale: for Chinese it is
    // a CJK monospace face whose lines are a third taller, and 15 of them then reach past the
    // window's bottom edge. Chinese characters in the text still come from the fallbacks.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Consolas"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("Courier New"), font.family()});
    return font;
}

QSize text_box(const QFont& font, int chars, int lines)
{
    const QFontMetrics metrics(font);
    return {chars * metrics.horizontalAdvance(QLatin1Char('0')), lines * metrics.lineSpacing()};
}

}  // namespace quorvane
