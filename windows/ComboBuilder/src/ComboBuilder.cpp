// ComboBuilder.dll: the self-help strategy builder. Its registration with the window hub comes with the
// builder window; until then the library holds the widgets its grids and window are built from.
#include "KrComboBuilderWidgets.h"
