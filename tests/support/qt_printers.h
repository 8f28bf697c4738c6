#pragma once

// How GoogleTest prints Qt's values in a failure: as text, not as a list of bytes. Every test is
// compiled with this header in front of its own (pel_test), so a failing EXPECT_EQ over these
// types (and over containers of them) reads as the values a person would see.

#include <QtContainerFwd>
#include <QtGlobal>

#include <iosfwd>

QT_FORWARD_DECLARE_CLASS(QByteArray)
QT_FORWARD_DECLARE_CLASS(QChar)
QT_FORWARD_DECLARE_CLASS(QColor)
QT_FORWARD_DECLARE_CLASS(QDate)
QT_FORWARD_DECLARE_CLASS(QDateTime)
QT_FORWARD_DECLARE_CLASS(QImage)
QT_FORWARD_DECLARE_CLASS(QPixmap)
QT_FORWARD_DECLARE_CLASS(QPoint)
QT_FORWARD_DECLARE_CLASS(QPointF)
QT_FORWARD_DECLARE_CLASS(QRect)
QT_FORWARD_DECLARE_CLASS(QRectF)
QT_FORWARD_DECLARE_CLASS(QSize)
QT_FORWARD_DECLARE_CLASS(QSizeF)
QT_FORWARD_DECLARE_CLASS(QString)
QT_FORWARD_DECLARE_CLASS(QTime)
QT_FORWARD_DECLARE_CLASS(QVariant)

void PrintTo(const QString& text, std::ostream* os);
void PrintTo(const QList<QString>& texts, std::ostream* os);
void PrintTo(const QByteArray& bytes, std::ostream* os);
void PrintTo(QChar c, std::ostream* os);
void PrintTo(const QSize& size, std::ostream* os);
void PrintTo(const QSizeF& size, std::ostream* os);
void PrintTo(const QPoint& point, std::ostream* os);
void PrintTo(const QPointF& point, std::ostream* os);
void PrintTo(const QRect& rect, std::ostream* os);
void PrintTo(const QRectF& rect, std::ostream* os);
void PrintTo(const QColor& color, std::ostream* os);
void PrintTo(const QImage& image, std::ostream* os);
void PrintTo(const QPixmap& pixmap, std::ostream* os);
void PrintTo(const QDate& date, std::ostream* os);
void PrintTo(const QTime& time, std::ostream* os);
void PrintTo(const QDateTime& moment, std::ostream* os);
void PrintTo(const QVariant& value, std::ostream* os);
