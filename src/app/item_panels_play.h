// The play tool's verbs of the item panels: `shown [PAGE]` and `tooltip X Y`.
#pragma once

void AppRegisterItemPanelVerbs();
