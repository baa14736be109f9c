/*
 * Publishes the newest instance globally; destroying an older one leaves that pointer alone.
 */
#include "platform/WebViewService.h"

cWebViewService* gWebViewService = nullptr;

cWebViewService::cWebViewService() { gWebViewService = this; }

cWebViewService::~cWebViewService()
{
    if (gWebViewService == this)
        gWebViewService = nullptr;
}
