/*
 * Both functions take the text by value, so the edits change only their own copy.
 */
#include "about/VersionText.h"

QString DottedVersion(QString productVersionText)
{
    return productVersionText.replace(u',', u'.').remove(u' ');
}

QString InsertVersion(QString text, const QString& version)
{
    return text.replace(QStringLiteral("@VERSION@"), version);
}
