#pragma once
#define IDD_STANDIN 9301
