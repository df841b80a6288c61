// Maps uppercase 'B' to 1 and every other key, 'b' included, to 2.
int KrBoxSide(int key) { return key == 'B' ? 1 : 2; }
