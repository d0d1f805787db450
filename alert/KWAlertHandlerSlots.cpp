/*
 * Hands out the single slot set, built on first use and kept for the whole process.
 */
#include "alert/KWAlertHandlerSlots.h"

KWAlertHandlerSlots& KWAlertHandlerSlots::shared()
{
    static KWAlertHandlerSlots handlerSlots;
    return handlerSlots;
}
