#include "kit/DialogActions.h"

#include "kit/SheetHost.h"

void DialogActions::choosePrimary()
{
    SheetHost::endSheet(sheet, firstButtonResponse);
}

void DialogActions::chooseSecondary()
{
    SheetHost::endSheet(sheet, secondButtonResponse);
}

void DialogActions::choose(int button)
{
    SheetHost::endSheet(sheet, firstButtonResponse + button);
}
