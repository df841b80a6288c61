/*
 * Dialog template ids that plug-in B's two windows pass to their base constructor.
 */
#pragma once
#define IDD_PLUGB_TREND 300
#define IDD_PLUGB_PAD 301
