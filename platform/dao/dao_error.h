#pragma once

#include "platform/value/errors.h"

#include <QString>
#include <QStringList>

namespace pv::dao {

// The engine's error numbers that callers react to.
namespace jet {
inline constexpr int CannotOpenFile = 3024;
inline constexpr int NotValidPassword = 3031;
inline constexpr int NoTransaction = 3034;
inline constexpr int FileInUse = 3045;
inline constexpr int TableExists = 3010;
inline constexpr int ObjectExists = 3012;
inline constexpr int NoCurrentRecord = 3021;
inline constexpr int DuplicateKey = 3022;
inline constexpr int ReadOnly = 3027;
inline constexpr int NullInIndex = 3058;
inline constexpr int TooFewParameters = 3061;
inline constexpr int SyntaxError = 3075;
inline constexpr int UpdateWithoutEdit = 3020;
inline constexpr int FieldTooSmall = 3163;
inline constexpr int RecordDeleted = 3167;
inline constexpr int FieldDefinedTwice = 3191;
inline constexpr int DatabaseExists = 3204;
inline constexpr int OperationNotSupported = 3251;
inline constexpr int NoFieldDefined = 3264;
inline constexpr int ItemNotFound = 3265;
inline constexpr int FieldInIndex = 3280;
inline constexpr int PrimaryKeyExists = 3283;
inline constexpr int IndexExists = 3284;
inline constexpr int RequiredNull = 3314;
inline constexpr int ZeroLength = 3315;
inline constexpr int ValidationText = 3316;
inline constexpr int ValidationRule = 3317;
inline constexpr int UnrecognizedFormat = 3343;
inline constexpr int NumericOverflow = 3349;
inline constexpr int ObjectInvalid = 3420;
inline constexpr int ConversionError = 3421;
inline constexpr int PropertyReadOnly = 3219;
inline constexpr int TableInUse = 3211;
inline constexpr int PasswordOnShared = 3621;
inline constexpr int EngineError = 3000;
inline constexpr int InvalidArgument = 3001;
inline constexpr int NoCurrentIndex = 3019;
inline constexpr int NotABookmark = 3159;
inline constexpr int FieldNotUpdatable = 3164;
inline constexpr int NotAnIndex = 3800;
} // namespace jet

// The Danish text of an engine error; "|" (or "|1", "|2") in the text is replaced by the
// arguments in order. Unknown numbers get a general text that names the number.
QString jetErrorText(int number, const QStringList& args = {});

// An error of the database engine: the Jet number and the error's own (Danish) text.
class DaoError : public pv::RuntimeError {
public:
    DaoError(int number, const QString& text) : RuntimeError(number, text) {}
    // The error with its standard text.
    static DaoError of(int number, const QStringList& args = {})
    {
        return DaoError(number, jetErrorText(number, args));
    }
    // A read that met a damaged part of the file `path`, which was opened read-only for its
    // damage: 3343 with the reason the file was opened so (setReadOnlyReason) after an empty line.
    static DaoError damagedRead(const QString& path, const QString& reason)
    {
        DaoError e(jet::UnrecognizedFormat, jetErrorText(jet::UnrecognizedFormat, {path}) + QStringLiteral("\r\n\r\n") + reason);
        e.damagedRead_ = true;
        return e;
    }
    bool isDamagedRead() const { return damagedRead_; }
    // A write refused because the record its window stands for is gone (another program deleted
    // it): 3167 "Posten er slettet.", with what was typed and lost named after an empty line.
    static DaoError ownRecordGone(const QString& lost = {})
    {
        QString text = jetErrorText(jet::RecordDeleted);
        if (!lost.isEmpty())
            text += QStringLiteral("\r\n\r\nDet indtastede er ikke gemt: %1").arg(lost);
        DaoError e(jet::RecordDeleted, text);
        e.ownRecordGone_ = true;
        return e;
    }
    bool isOwnRecordGone() const { return ownRecordGone_; }

private:
    bool damagedRead_ = false;
    bool ownRecordGone_ = false;
};

// A write refused because the file or the recordset is read-only (a club file opened read-only
// refuses every write so): no retry could store it.
inline bool isReadOnlyRefusal(const RuntimeError& e)
{
    return e.number() == jet::ReadOnly;
}

// A write refused for its window's own record, which is gone (DaoError::ownRecordGone): no retry
// could store it, as no write of that window can store anything any more.
inline bool isOwnRecordGone(const RuntimeError& e)
{
    const auto* dao = dynamic_cast<const DaoError*>(&e);
    return dao && dao->isOwnRecordGone();
}

// A read of a club file known to be damaged (opened read-only for it) that met the damage: what
// lies there cannot be read however often it is tried; nothing else of the file is at fault.
inline bool isDamagedRead(const RuntimeError& e)
{
    const auto* dao = dynamic_cast<const DaoError*>(&e);
    return dao && dao->isDamagedRead();
}

} // namespace pv::dao
