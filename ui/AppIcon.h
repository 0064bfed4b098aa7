// The program's icon: a film frame with a play mark, drawn at the sizes a desktop asks for,
// so no picture file has to travel with the program.
#pragma once

#include <QIcon>

namespace velora {

QIcon ApplicationIcon();

}  // namespace velora
