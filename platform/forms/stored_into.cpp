#include "platform/forms/stored_into.h"

#include "platform/dao/database.h"

#include <QHash>
#include <QWidget>

namespace pv::forms {

namespace {
QHash<const QObject*, StoredFile>& files()
{
    static QHash<const QObject*, StoredFile> byBox;
    return byBox;
}
} // namespace

void storesInto(QWidget* box, StoredFile file)
{
    if (!box)
        return;
    if (!files().contains(box))
        QObject::connect(box, &QObject::destroyed, [key = static_cast<const QObject*>(box)] { files().remove(key); });
    files().insert(box, std::move(file));
}

void storesInto(QWidget* box, const dao::Database& file)
{
    storesInto(box, [&file] { return &file; });
}

const dao::Database* fileStoredInto(const QObject* box)
{
    const auto it = files().constFind(box);
    return it != files().constEnd() && *it ? (*it)() : nullptr;
}

bool nothingCanBeStoredFrom(const QObject* box)
{
    const dao::Database* file = fileStoredInto(box);
    return file && file->nothingCanBeStored();
}

} // namespace pv::forms
