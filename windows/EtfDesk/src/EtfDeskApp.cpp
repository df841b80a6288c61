// The ETF desk plug-in's application object: GDI+ for the skin images while the module is loaded.
#include "KrEtfDesk.h"
#include "KrPluginApp.h"

CKR_PluginApp theApp(TRUE);
