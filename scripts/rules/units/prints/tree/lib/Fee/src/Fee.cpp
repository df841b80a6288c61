/*
 * Forwards to KrFeeOf, doubling once only: 3 gives 6.
 */
#include "KrFee.h"
double KrFeeTwice(double v) { return KrFeeOf(v); }
