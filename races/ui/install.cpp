#include "races/ui/install.h"

#include "core/record_windows.h"
#include "races/ui/KapflyvningerDialog.h"
#include "races/ui/KapflyvningerList.h"
#include "races/ui/NyKapfl.h"

namespace pv::races {

void installRaces()
{
    setWindowFactory(QStringLiteral("KapflyvningerList"), [] { return new KapflyvningerList; });
    setWindowFactory(QStringLiteral("KapflyvningerDialog"), [] { return new KapflyvningerDialog; });
    setWindowFactory(QStringLiteral("NyKapfl"), [] { return new NyKapfl; });
}

} // namespace pv::races
