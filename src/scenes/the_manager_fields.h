#pragma once
// Makes TheManager's fields readable as "TheManager.<field>" (scenarios, dumps, the inspector).
namespace sl {

void RegisterTheManagerFields();

}  // namespace sl
