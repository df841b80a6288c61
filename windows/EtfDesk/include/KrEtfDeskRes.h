// Resource ids of the ETF desk (src/EtfDesk.rc, compiled into the module that links EtfDeskModule).
#pragma once
#define IDR_ETF_GRIDMENU 141  // the grids' context menu: 复制, 刷新
#define ID_ETF_GRID_COPY 32773
#define ID_ETF_GRID_REFRESH 32775
