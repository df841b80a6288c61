/*
 * Control and dialog ids for the grid's test dialog resource.
 */
#pragma once
#define IDD_GRID_HOST 100
#define IDC_GRID 1001
