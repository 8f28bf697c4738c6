/*
 * Turns an engine error number and its arguments into a Danish error text. jetErrorText looks the
 * number up in one table, puts the arguments into the numbered places of the template and removes
 * the places left over. A number without a template gets a general text that carries the number
 * and the arguments, so no number ends in an empty message for want of an entry. The table is
 * built on first use and only read after that.
 */
#include "platform/dao/dao_error.h"

#include <QHash>
#include <QRegularExpression>

namespace pv::dao {

namespace {

// One Danish text per engine error number; "|1", "|2" (or "|") are filled in by the caller.
const QHash<int, QString>& texts()
{
    // Static, so the reference handed out stays valid after the return and the table is built
    // once, at the first call; the language makes that first build happen once even when threads
    // meet here.
    static const QHash<int, QString> table = {
        {3000, QStringLiteral("Databasefejl: |1")},
        {3001, QStringLiteral("Ugyldigt argument.")},
        {3010, QStringLiteral("Tabellen '|1' findes allerede.")},
        {3012, QStringLiteral("Objektet '|1' findes allerede.")},
        {3019, QStringLiteral("Handlingen er ugyldig uden et aktuelt indeks.")},
        {3020, QStringLiteral("Update eller CancelUpdate uden AddNew eller Edit.")},
        {3021, QStringLiteral("Der er ingen aktuel post.")},
        {3022, QStringLiteral("De ønskede ændringer i tabellen blev ikke gennemført, fordi de ville give "
                              "dublerede værdier i indekset, den primære nøgle eller relationen. Ret "
                              "dataene i feltet eller felterne med dublerede data, fjern indekset, eller "
                              "definer indekset igen, så det tillader dublerede værdier, og prøv igen.")},
        {3024, QStringLiteral("Filen '|1' blev ikke fundet.")},
        {3027, QStringLiteral("Der kan ikke opdateres. Databasen eller objektet er skrivebeskyttet.")},
        {3031, QStringLiteral("Adgangskoden er ikke gyldig.")},
        {3034, QStringLiteral("Du forsøgte at bekræfte eller annullere en transaktion uden først at "
                              "starte en transaktion.")},
        {3045, QStringLiteral("Filen '|1' kunne ikke bruges, fordi den allerede er i brug.")},
        {3058, QStringLiteral("Et indeks eller en primær nøgle kan ikke indeholde en Null-værdi.")},
        {3061, QStringLiteral("For få parametre. Der forventes |1.")},
        {3075, QStringLiteral("Syntaksfejl i udtrykket '|1'.")},
        {3159, QStringLiteral("Bogmærket er ugyldigt.")},
        {3164, QStringLiteral("Feltet kan ikke opdateres.")},
        {3163, QStringLiteral("Feltet er for lille til den mængde data, du forsøgte at tilføje. Prøv "
                              "at indsætte færre data.")},
        {3167, QStringLiteral("Posten er slettet.")},
        {3191, QStringLiteral("Feltet '|1' er defineret mere end én gang.")},
        {3204, QStringLiteral("Databasen findes allerede.")},
        {3211, QStringLiteral("Tabellen '|1' kunne ikke låses, fordi den er i brug.")},
        {3219, QStringLiteral("Handlingen er ikke gyldig.")},
        {3251, QStringLiteral("Handlingen understøttes ikke af denne type objekt.")},
        {3264, QStringLiteral("Der er ikke defineret noget felt. Tabeldefinitionen kan ikke tilføjes.")},
        {3265, QStringLiteral("Elementet '|1' blev ikke fundet i samlingen.")},
        {3280, QStringLiteral("Feltet '|1' kan ikke slettes, fordi det indgår i et eller flere indeks.")},
        {3283, QStringLiteral("Der findes allerede en primær nøgle.")},
        {3284, QStringLiteral("Indekset '|1' findes allerede.")},
        {3314, QStringLiteral("Feltet '|1' kan ikke indeholde en Null-værdi, fordi egenskaben Required "
                              "for feltet er sat til True. Angiv en værdi i feltet.")},
        {3315, QStringLiteral("Feltet '|1' kan ikke være en tekststreng med længden nul.")},
        {3316, QStringLiteral("|1")},
        {3317, QStringLiteral("En eller flere værdier forhindres af valideringsreglen '|1' for '|2'. "
                              "Angiv en værdi, som udtrykket for feltet kan acceptere.")},
        {3343, QStringLiteral("Databaseformatet i '|1' genkendes ikke.")},
        {3349, QStringLiteral("Numerisk feltoverløb.")},
        {3420, QStringLiteral("Objektet er ugyldigt eller ikke længere angivet.")},
        {3421, QStringLiteral("Fejl ved konvertering af datatype.")},
        {3800, QStringLiteral("'|1' er ikke et indeks i denne tabel.")},
        {3621, QStringLiteral("Adgangskoden kan ikke ændres, når databasen er åbnet delt.")},
    };
    return table;
}

} // namespace

QString jetErrorText(int number, const QStringList& args)
{
    // value() gives an empty string for an unknown number and adds no entry to the table. The test
    // below relies on that, so a template must not be empty.
    QString text = texts().value(number);
    if (text.isEmpty())
        return QStringLiteral("Databasefejl nr. %1.").arg(number) +
               (args.isEmpty() ? QString() : QStringLiteral(" ") + args.join(QStringLiteral(" ")));
    // Counts down so that "|1" cannot eat the start of "|10", which would leave the first argument
    // followed by a "0". For 3317 with "x > 0" and "Antal", "|2" becomes Antal first and then "|1"
    // becomes x > 0. The places count from one and the list from zero, hence i - 1. An argument
    // without a place in the template is dropped silently.
    for (int i = args.size(); i >= 1; --i)
        text.replace(QStringLiteral("|%1").arg(i), args.at(i - 1));
    // Blanks the places that got no argument: 3010 with an empty list gives "Tabellen '' findes
    // allerede." instead of showing "|1". The pattern asks for a digit, so a "|" standing alone is
    // kept.
    text.replace(QRegularExpression(QStringLiteral("\\|\\d")), QString());
    return text;
}

} // namespace pv::dao
