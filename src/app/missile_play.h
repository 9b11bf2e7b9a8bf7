// The play verbs of the client's missiles (`missile`, `missiles`).
#pragma once

void AppRegisterMissilePlayVerbs();
