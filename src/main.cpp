#include "app.h"

int main() { return velune::run_application({}); }
