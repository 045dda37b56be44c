/*
 * Assign here only asks the source: unless Source's AssignTo copies itself into this object,
 * EConvertError names both classes.
 */
#include "text/Persistent.h"

EConvertError::EConvertError(const QString& Message)
    : EProgramError(Message)
{
}

void TPersistent::Assign(const TPersistent& Source)
{
    if (!Source.AssignTo(*this))
        throw EConvertError(
            QStringLiteral("Cannot assign a %1 to a %2").arg(Source.ClassName(), ClassName()));
}

bool TPersistent::AssignTo(TPersistent&) const { return false; }
