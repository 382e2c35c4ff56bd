/*
 * Hands out the one settings object, built on the first call.
 */
#include "app/eqc/eqc_ElementQualityChecks.h"

eqc_ElementQualityChecks& eqc_ElementQualityChecks::Instance() {
    static eqc_ElementQualityChecks checks;
    return checks;
}
