#pragma once
// Where each question of a form picture is typed, written out here from the pictures and apart from
// the kinds table, so that tests of either can hold it against the other: the question's number,
// the column and row where typing starts, the label standing before it (then one blank), and the
// last column that stays blank for the answer.
#include <string_view>
#include <vector>

#include "ScreenImages.h"

namespace zorkat::testing {

struct FormInputPlace {
    int number;
    int column;
    int row;
    std::string_view label;
    int freeTo;
};

inline std::vector<FormInputPlace> formInputPlacesOf(ScreenImageId id) {
    std::vector<FormInputPlace> places = {
        {1, 9, 5, "ALiAS:", 39},     {2, 15, 6, "ABRiViATiON:", 39}, {3, 13, 7, "Real Name:", 39},
        {4, 11, 8, "Phone #:", 39},  {5, 14, 9, "CiTY STaTE:", 39},  {7, 9, 14, "Name:", 39},
        {8, 12, 15, "Phone #:", 39}, {9, 15, 16, "# of Nodes:", 39}, {10, 12, 17, "Storage:", 39},
        {11, 11, 18, "Affils:", 39},
    };
    switch (id) {
        case ScreenImageId::ArtistForm:
            places.insert(places.end(), {{6, 22, 13, "Do You Have a BBS?", 40},
                                         {12, 59, 5, "Years as artist:", 80},
                                         {13, 45, 7, "1.", 80},
                                         {14, 45, 8, "2.", 80}});
            break;
        case ScreenImageId::MusikForm:
            places.insert(places.end(), {{6, 22, 13, "Do You Have a BBS?", 40},
                                         {12, 61, 5, "Years as MUSiCiAN:", 80},
                                         {13, 45, 7, "1.", 80},
                                         {14, 45, 8, "2.", 80}});
            break;
        case ScreenImageId::CourierForm:
            places.insert(places.end(), {{6, 22, 13, "Do You Have a BBS?", 39},
                                         {12, 60, 4, "Years as COURiER:", 80},
                                         {13, 45, 6, "1.", 80},
                                         {14, 45, 8, "1.", 80},
                                         {15, 45, 9, "2.", 80}});
            break;
        case ScreenImageId::DistForm:
            return {{1, 13, 5, "BBS Name:", 39},     {2, 12, 6, "Phone #:", 39},     {3, 15, 7, "# of Nodes:", 39},
                    {4, 12, 8, "Storage:", 39},      {5, 13, 9, "Affils:1.", 39},    {6, 13, 10, "2.", 39},
                    {7, 13, 11, "Software:", 39},    {8, 11, 12, "Nets:1.", 39},     {9, 11, 13, "2.", 39},
                    {10, 15, 14, "# oF USERS:", 39}, {11, 14, 16, "Supported:", 39}, {12, 48, 5, "ALiAS:", 80},
                    {13, 54, 6, "ABRiViATiON:", 80}, {14, 52, 7, "Real Name:", 80},  {15, 50, 8, "Phone #:", 80},
                    {16, 53, 9, "CiTY STaTE:", 80}};
        default: return {};
    }
    return places;
}

}  // namespace zorkat::testing
