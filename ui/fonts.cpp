#include "ui/fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

namespace quorvane {

QFont song_font(int point_size)
{
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                      QStringLiteral("AR PL UMing CN"),
                      QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Source Han Serif SC")});
    font.setPointSize(point_size);
    return font;
}

QFont plain_text_font()
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

QSize text_box(const QFont& font, int chars, int lines)
{
    const QFontMetrics metrics(font);
    return {chars * metrics.horizontalAdvance(QLatin1Char('0')), lines * metrics.lineSpacing()};
}

}  // namespace quorvane
