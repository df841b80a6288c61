// Resource ids of the ETF desk's panels (src/EtfPanels.rc, included by src/EtfDesk.rc). The control ids
// inside the templates are the numbers the panels' code names (1001, 1054, ...).
#pragma once
#define IDD_ETF_BASKETPANEL 129  // the basket order panel
#define IDD_ETF_QUERY 130        // the query window
#define IDD_ETF_SINGLEPEN 131    // the single order panel
#define IDD_ETF_SELECTPANEL 133  // the ETF selection panel
#define IDD_ETF_TRADEBAR_S 139   // the stock leg's trade bar
#define IDD_ETF_TRADEBAR_E 140   // the ETF leg's trade bar
