#pragma once
// The datum a datum pick names, as the display representation shows it: the datum of the
// record's datum id in the display datums of the record's instance. Null when the instance shows
// no datums or none of that id. The representation keeps the datum.
class dtf_HitRecord;
class dtu_Datum;
class gdy_DisplayRep;

const dtu_Datum* dtu_GetDatum(const dtf_HitRecord& hit, const gdy_DisplayRep& rep);
