/*
 * Fee arithmetic kept inline: the result doubles its input, 1.5 giving 3.
 */
#pragma once
inline double KrFeeOf(double v) { return v * 2; }
