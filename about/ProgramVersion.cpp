/*
 * Loads the version block from the program's own file and takes the text out before the block is
 * reset.
 */
#include "about/ProgramVersion.h"

#include "about/CVersionBlock.h"
#include "platform/system/ProgramPath.h"

std::optional<QString> ProgramProductVersion()
{
    CVersionBlock block;
    if (!block.Load(ProgramFilePath()))
        return std::nullopt;
    QString text = block.ProductVersionText();
    block.Reset();
    return text;
}
